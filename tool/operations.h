// The operations, each one row of one table: its keyword, its operands,
// each of a kind with its own default where it is optional, the check made
// before the card, and the function that performs it. HACKING says how to
// add one.
#ifndef OPERATIONS_H
#define OPERATIONS_H

#include <cstdint>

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
    const char *name;  // as a refusal names it: "first register", "timeout"
    const char *key;   // as a plan names it: First, Timeout
    const char *usage; // as the usage shows it: first, timeout, FILE
    operand_kind kind;
    int optional;      // may be left out, for fallback
    uint32_t fallback; // a range's last register is worked out by its check
};

struct refusal;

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
    // Checks made once every operand is read, before the card: a range, a
    // mask of no bit. given[i] is the word that gave operand i, 0 when it
    // fell back. nullptr: none. Returns 0, or -1 with *why.
    int (*check)(step *s, const int *given, refusal *why);
    // Performs the step on the open channel; returns its exit status.
    // nullptr for -fe_reg_run, whose steps are performed in its place.
    int (*perform)(const step &s);
};

// The row of an operation.
const operation_row &operation_of(operation op);

// The row whose keyword is word, matched whole and in its case, or nullptr.
const operation_row *operation_named(const char *word);

#endif
