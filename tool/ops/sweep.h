// Reading a sweep (sweep_table.h) from the card, register after register.
#ifndef SWEEP_H
#define SWEEP_H

#include <cstdint>

#include "sweep_table.h"

struct register_map;

// Reads each register of the range (first to last, set by the caller) that a sweep may read (not
// one that map, nullptr for none, says a read would clear) into s, *first_failure the status of the
// first read that failed (0 for none); the sweep goes on past it. Returns exit_done, or what the
// card's door answered where it stayed shut: the sweep then ends before that register (last is the
// one before it), or holds none (empty).
int sweep_read(const register_map *map, sweep *s, int32_t *first_failure);

#endif
