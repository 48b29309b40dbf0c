// The checks that a register map asks of a step before the card: what the
// map forbids is refused with the step's place, as a bad word would be.
#ifndef MAP_CHECKS_H
#define MAP_CHECKS_H

#include "step.h"
#include "text_lines.h"

struct register_map;

// Refuses, on standard error, a step that would do what map (nullptr for
// none) forbids,
// before the card is touched: write a read-only register (a write, a
// modify, a line of a hand-written set), read a register that a read
// clears to load a masked line, or compare a set of which no bit is left to
// compare. named_at is the line of the sequence that the step stands in,
// or none for the command line; it goes before a set's own FILE:LINE.
// Returns 0, or -1 having said why.
int refuse_by_map(const register_map *map, const step &s, const text_place &named_at);

// The checks of refuse_by_map, each an operation's (its row's map_check):
// a write or a modify of a read-only register; a load's set; a compare's.
int refuse_read_only(const register_map &map, const step &s, const text_place &named_at);
int refuse_load(const register_map &map, const step &s, const text_place &named_at);
int refuse_compare(const register_map &map, const step &s, const text_place &named_at);

#endif
