// Register sets: a text file of one register and its byte per line, which
// -fe_reg_save writes and -fe_reg_compare and -fe_reg_load read.
#ifndef REGISTER_SET_H
#define REGISTER_SET_H

#include <cstdint>
#include <cstdio>

// The most registers in one set, as in the longest dump.
const uint32_t register_set_max = 65536;

// The longest line, its end (LF or CRLF) left out.
const uint32_t register_line_max = 256;

struct register_entry {
    uint32_t reg;
    uint8_t value;
    uint32_t line; // where it stands in its file, from 1
};

struct register_set {
    uint32_t count;
    register_entry entries[register_set_max];
};

// The set that a run reads, before the card is touched.
extern register_set fe_reg_set;

// What is wrong with a file: the line at fault (0 when the file could not
// be read), and either the C library's error number or a text.
struct register_set_error {
    uint32_t line;
    int error;
    const char *why;
};

// Reads a whole register set from in into *set. Returns 0, or -1 with the
// first fault in *error; *set then holds the registers before it.
int read_register_set(FILE *in, register_set *set, register_set_error *error);

// Reads the set that file names ("-" for standard input) into *set;
// returns 0, or -1 having said on standard error what was wrong.
int load_register_set(const char *file, register_set *set);

#endif
