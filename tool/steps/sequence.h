// Sequence files: what follows span and channel on a command line, one
// step to a line, in the command line's own words, read whole and checked,
// with every set that its steps name, before the card.
#ifndef SEQUENCE_H
#define SEQUENCE_H

#include <cstdio>

#include "register_map.h"
#include "step.h"
#include "text_lines.h"

// Reads the steps of a sequence from in, or fd when in is nullptr, into *r,
// with map (nullptr for none) for names; file names it in messages. Each
// line is read by read_step, and must be wholly taken by it; a step of a
// sequence is never -fe_reg_run, never reads a set from standard input
// (as "-", or by a name of the file that standard input is), and a watch
// until interrupted is its last step; a sequence with no step is refused.
// The sets that its steps name are read too, and what the map forbids is
// refused, each message of a set after the FILE:LINE of the step. Returns 0, or -1 having said on
// standard error what was wrong, at its first fault, whose line goes to *fault_line (0 for the file
// as a whole) when it is not nullptr.
int read_sequence_from(FILE *in, int fd, const char *file, const register_map *map, run *r,
                       uint32_t *fault_line = nullptr);

// Reads the sequence that file names ("-" for standard input) into *r.
int read_sequence(const char *file, const register_map *map, run *r,
                  uint32_t *fault_line = nullptr);

#endif
