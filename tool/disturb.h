// What a register map says a read or a write of a register disturbs, asked
// in one place by every operation: which registers a sweep (dump, save,
// compare, watch) may read, which bits a compare counts, which bits a
// read-modify-write must write as 0, and which registers may not be
// written. Without a map, nothing is disturbed and everything may be done.
#ifndef DISTURB_H
#define DISTURB_H

#include <cstdint>

#include "fe_reg.h"

// Whether a sweep may read reg: not when reading it clears it (rclr).
int sweep_may_read(uint32_t reg);

// Whether a compare leaves reg out: it changes by itself (volatile) or a
// read would change it (rclr).
int compare_skips(uint32_t reg);

// The bits of mask that a compare of reg counts: not its volatile fields.
uint8_t compared_bits(uint32_t reg, uint8_t mask);

// The byte a read-modify-write of reg writes back: the bits of mask from
// value, the others from old, but write-1-to-clear bits outside mask as 0,
// so that writing back a 1 that was read clears no latch.
uint8_t merged_byte(uint32_t reg, uint8_t old, uint8_t value, uint8_t mask);

// Refuses, on standard error, a request that would write a register the
// map calls read-only (a write, a modify, any line of a load), before the
// card is touched. Returns 0, or -1 having said which register.
int refuse_read_only(const fe_reg_req &req);

#endif
