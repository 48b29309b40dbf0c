// What a register map says a read or a write of a register disturbs, asked
// in one place by every operation: which registers a sweep (dump, save,
// compare, watch) may read, which bits a compare counts, which bits a
// read-modify-write or a load must write as 0, and which registers may not
// be written. Each is given the run's map: without one (nullptr), nothing
// is disturbed and everything may be done.
#ifndef MAP_RULES_H
#define MAP_RULES_H

#include <cstdint>
#include <vector>

struct register_map;

// Whether the map gives reg one of attributes (map_rclr, ...); never
// without a map.
int map_register_has(const register_map *map, uint32_t reg, uint8_t attributes);

// Whether a read of reg clears it (rclr).
int read_clears(const register_map *map, uint32_t reg);

// Whether a sweep may read reg: not when reading it clears it.
int sweep_may_read(const register_map *map, uint32_t reg);

// Whether a compare leaves reg out: it changes by itself (volatile) or a
// read would change it (rclr).
int compare_skips(const register_map *map, uint32_t reg);

// The bits of mask that a compare of reg counts: not its volatile fields.
uint8_t compared_bits(const register_map *map, uint32_t reg, uint8_t mask);

// The byte a read-modify-write of reg writes back: the bits of mask from
// value, the others from old, but write-1-to-clear bits outside mask as 0,
// so that writing back a 1 that was read clears no latch.
uint8_t merged_byte(const register_map *map, uint32_t reg, uint8_t old, uint8_t value,
                    uint8_t mask);

// The byte a load writes for a line of reg (old, the register's byte, is
// used under a mask other than FF): as merged_byte, but every
// write-1-to-clear bit as 0, inside the mask too: a set restores
// configuration, never latches.
uint8_t loaded_byte(const register_map *map, uint32_t reg, uint8_t old, uint8_t value,
                    uint8_t mask);

// Whether a load of a saved set passes over a line of reg: a register that
// cannot be written (ro), which save read as any other.
int load_skips(const register_map *map, uint32_t reg);

// The bits of reg that its reset value is compared and loaded by: not its
// volatile fields, which change by themselves, nor its write-1-to-clear
// ones, which a load writes as 0 and a latch may hold at any time.
uint8_t reset_compared_bits(const register_map *map, uint32_t reg);

// A register's reset value as a line of a set: its byte and the bits that
// count, or why it is left out (left_out, nullptr for a line).
struct reset_line {
    uint32_t reg;
    uint8_t value;
    uint8_t mask;
    const char *left_out; // "not read: rclr", "not compared: volatile", ...
};

// Every register of the map that has a reset value, by number.
std::vector<reset_line> reset_lines(const register_map &map);

#endif
