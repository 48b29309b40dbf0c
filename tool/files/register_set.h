// Register sets: a text file of one register and its byte per line, and a
// mask of the bits that count when only some do, which -fe_reg_save writes
// and -fe_reg_compare and -fe_reg_load read.
#ifndef REGISTER_SET_H
#define REGISTER_SET_H

#include <cstdint>
#include <cstdio>

#include "text_lines.h"

// The most registers in one set, as in the longest dump.
const uint32_t register_set_max = 65536;

struct register_entry {
    uint32_t reg;
    uint8_t value;
    uint8_t mask;  // FF unless the line gives one
    uint32_t line; // where it stands in its file, from 1
};

// A set read: its lines in the store.
struct register_set {
    uint32_t count;
    int saved; // it begins with the header that -fe_reg_save writes
    const register_entry *entries;
};

// Forgets every set read, for a new run (a test reads many).
void register_store_clear();

// Reads a whole register set from in, or fd when in is nullptr, into *set,
// whose lines are kept until the store is cleared. Returns 0, or -1 with the
// first fault in *error; *set then shows the lines before it.
//
// A set that begins with the header line that -fe_reg_save writes must
// hold each register of the header's range once, in ascending order (a
// register that save could not read stands as its comment line), and end
// with a line end: a save cut short is refused, not read as a smaller set.
// A set with no register at all is refused, and so is a line whose mask
// has no bit: it would compare nothing.
int read_register_set(FILE *in, int fd, register_set *set, text_error *error);

// What load_register_set returns for a set of a sequence that would read
// what no step may: standard input, the sequence itself (its tail would be
// taken for the set), or a terminal (what is typed); the sequence refuses
// each in its own words.
enum { set_is_standard_input = 1, set_is_sequence, set_is_terminal };

// Reads the set that file names ("-" for standard input) into *set;
// returns 0, or -1 having said on standard error what was wrong. named_at
// is the line of the sequence that names the set (and the sequence's own
// descriptor), which goes before each message, or none for the command
// line; a set of a sequence that is standard input or the sequence by any
// name, or a terminal, is not read: set_is_standard_input,
// set_is_sequence or set_is_terminal, with nothing said.
int load_register_set(const char *file, register_set *set, const text_place &named_at = {});

#endif
