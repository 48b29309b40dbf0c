// Reading the argument vector into a register request.
#ifndef COMMAND_LINE_H
#define COMMAND_LINE_H

#include <cstdint>

#include "fe_reg.h"
#include "register_map.h"

enum {
    command_request = 0,   // *request, *span and *chan are filled in
    command_too_short = 1, // fewer than three arguments after the program name
    command_not_understood = 2,
    command_help = 3,           // argument 1 is --help, -h or /?
    command_version = 4,        // argument 1 is --version
    command_dump_backwards = 5, // a range's last register is below its first
    command_dump_too_long = 6,  // a range of more than dump_max registers
    command_decode = 7          // --map MAP --decode SET: *request's file is the set
};

// The most registers that one dump or save reads.
const uint32_t dump_max = 65536;

// Registers that a dump or save reads when its last register is not given.
const uint32_t dump_default = 256;

// Why a command line was not understood: the argument refused, as its index
// in argv (argc when it is missing), what was expected there ("span",
// "operation", "register", "mask"...), and what is wrong with it when that
// is not that it is no number (nullptr otherwise), followed by the map's
// name when map is set. keyword is the argument that a missing operand
// belongs to (the operation, or --map), nullptr for none; decimal is set
// for the span and the channel.
struct command_refusal {
    int argument;
    const char *expected;
    const char *why;
    const char *map;
    const char *keyword;
    int decimal;
};

// The map file that argv names before the span (--map FILE or
// --map=FILE), or nullptr.
const char *map_option(int argc, const char *const *argv);

// Classifies argv without touching the card; map, when not nullptr, is the
// map that --map named, read, whose names a register may be given by.
// *request is written only when the result is command_request or
// command_decode; *refusal only when it is command_too_short,
// command_not_understood or a range refused (whose keyword it then names).
int read_command_line(int argc, const char *const *argv, const register_map *map,
                      fe_reg_req *request, command_refusal *refusal);

// Says on standard error, in one line, what a refused command line got
// wrong, and where to read how it goes.
void report_refusal(int argc, const char *const *argv, const command_refusal &refusal);

#endif
