// The operations, each one row of one table: its keyword, its operands,
// each of a kind with its own default where it is optional, the check made
// before the card, and the function that performs it. HACKING says how to
// add one.
#ifndef OPERATIONS_H
#define OPERATIONS_H

#include <cstdint>
#include <vector>

#include "step.h"

// What an operand is, and so how a word is read into its field of a step.
enum class operand_kind : uint8_t {
    reg,      // a register: a hexadecimal number, or a name of the map; into reg
    last,     // the last register of a range, read as a register; into last
    value,    // a hexadecimal number; with REG.FIELD, the field's value; into value
    mask,     // a hexadecimal number; with REG.FIELD, the field's bits; into mask
    duration, // digits, then ms or s, at most 24 hours; into duration
    interval, // a duration of at least 1ms; into interval
    file      // a path as given, - for standard input; into file
};

struct operand {
    const char *name;     // as a refusal names it: "first register", "timeout"
    const char *key;      // as a plan names it: First, Timeout
    const char *usage;    // as a refusal's usage shows it: first, timeout, FILE
    const char *synopsis; // as --help's synopsis shows it: first, timeout, file
    operand_kind kind;
    int optional;      // may be left out, for fallback
    uint32_t fallback; // a range's last register is worked out by its check
};

struct performing;
struct refusal;
struct register_map;
struct text_place;

// What a step's file operand names.
enum class file_use : uint8_t {
    none,
    set,     // a register set, read before the card
    sequence // a sequence, whose steps run in the step's place
};

// What a step goes through one by one, which its progress counts.
enum class progress_unit : uint8_t {
    none,
    range, // the registers from reg to last
    set    // the lines of its set
};

// What a step, alone on a command line, sets of fe_reg_request.
enum class request_use : uint8_t { none, read, write };

// The members in the order a row reads, in a table of a dozen rows.
struct operation_row { // NOLINT(clang-analyzer-optin.performance.Padding)
    operation op;
    const char *keyword;
    uint8_t operands; // how many, in operands_of
    operand operands_of[5];
    // REG.FIELD, with a map, stands for the register and the mask, and the
    // value that follows is the field's.
    int by_field;
    // An interruption ends the step as its command ends it, saying so in
    // its own lines (a wait's mismatch, a watch's summary), rather than as
    // a step cut short.
    int ends_when_interrupted;
    file_use file;
    progress_unit progress;
    request_use request;
    // A duration of 0 lasts until the run is interrupted; such a step can
    // only be a sequence's last.
    int until_interrupted;
    // At a terminal, the step keeps a table on the screen (a live watch).
    int terminal;
    // Checks made once every operand is read, before the card: a range, a
    // mask of no bit. given[i] is the word that gave operand i, 0 when it
    // fell back. nullptr: none. Returns 0, or -1 with *why.
    int (*check)(step *s, const int *given, refusal *why);
    // Checks made with a map, once the step's files are read, before the
    // card: what the map forbids. nullptr: none. Returns 0, or -1 having
    // said why on standard error, after named_at.
    int (*map_check)(const register_map &map, const step &s, const text_place &named_at);
    // Says on standard error what the step does that its words may not
    // have meant (a value wider than a byte), after sequence's place when
    // it stands in one. nullptr: nothing to say.
    void (*notes)(const step &s, const char *sequence);
    // Performs the step on the open channel; returns its exit status.
    // nullptr for -fe_reg_run, whose steps are performed in its place.
    int (*perform)(const step &s, const performing &with);
    // The step may write to the card (nullptr: it never does): adds to
    // *regs the registers it writes, as a backup reads them before it. A
    // run with such a step over several channels stops at the first
    // channel where it does not end with status 0.
    void (*writes)(const step &s, const register_map *map, std::vector<uint32_t> *regs);
    // A step that compares channels: perform reads each channel, then this,
    // once every channel was, reports across them and returns the step's
    // status. nullptr for a step whose results are each channel's own.
    int (*across_channels)(const step &s, const performing &with);
};

// The row of an operation.
const operation_row &operation_of(operation op);

// The row whose keyword is word, matched whole and in its case, or nullptr.
const operation_row *operation_named(const char *word);

#endif
