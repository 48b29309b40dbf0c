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
// that the map names.
void print_set_line(const register_map *map, uint32_t reg, uint8_t byte, uint8_t mask);

#endif
