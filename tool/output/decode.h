// What a register map says of a byte: its register's name and its fields,
// decoded in a form that can be typed back. Read, write, save, compare and
// decode all print it through here, each given the run's map (nullptr
// without one).
#ifndef DECODE_H
#define DECODE_H

#include <cstdint>

struct register_map;

// After the read or write line of a register that the map names and gives
// fields: "FE FIELDS Reg=NAME FIELD=VALUE ...". Nothing without a map.
void print_fields(const register_map *map, uint32_t reg, uint8_t byte);

// After a compare's diff line of a register that the map names, the fields
// that differ, of those that the bits compared cover whole, when any does:
// "FE FIELDS Reg=NAME FIELD=FILE->CARD".
void print_field_diff(const register_map *map, uint32_t reg, uint8_t file, uint8_t card,
                      uint8_t bits);

// In a saved set, the comment line in the place of a register that save
// did not read as the map calls it rclr.
void print_not_read(const register_map *map, uint32_t reg);

// A register line of a set, as save writes it (and its mask when not FF),
// with the decoding of the bits under the mask as a comment for a register
// that the map names; with show_reset, its reset value after the fields
// where the map gives one.
void print_set_line(const register_map *map, uint32_t reg, uint8_t byte, uint8_t mask,
                    int show_reset = 0);

// The register set of the map's reset values, as --reset-set prints it:
// a header that makes it a saved set (a load passes over read-only
// registers), then for each register with a reset value, by number, a
// comment line that names and decodes it and its line, masked to the bits
// a compare and a load may count; or one comment line that says why it is
// left out (rclr, volatile, no bit left).
void print_reset_set(const register_map &map);

#endif
