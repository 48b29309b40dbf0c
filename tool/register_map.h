// Register maps: a text file that names a chip's registers, their bit
// fields and the fields' values, and says which registers a read or a
// write disturbs. With a map, registers and fields are named on the
// command line and every result names and decodes them.
#ifndef REGISTER_MAP_H
#define REGISTER_MAP_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "text_lines.h"

// The limits of one map, held in fixed storage.
const uint32_t map_registers_max = 4096;
const uint32_t map_fields_max = 8;      // of one register
const uint32_t map_values_max = 131072; // value names of one map
const uint32_t map_name_max = 31;       // characters of a name

// Register attributes.
enum { map_volatile = 1, map_rclr = 2, map_ro = 4 };
// Field attributes (volatile as above).
enum { map_w1c = 8 };

struct map_value {
    uint8_t value;
    char name[map_name_max + 1];
};

struct map_field {
    char name[map_name_max + 1];
    uint8_t high;
    uint8_t low;
    uint8_t attributes;
    uint32_t first_value; // in register_map::values
    uint32_t values;
};

struct map_register {
    uint32_t reg;
    char name[map_name_max + 1];
    uint8_t attributes;
    uint8_t fields;
    map_field field[map_fields_max];
};

// Twice the most registers, so that open addressing stays short.
const uint32_t map_slots = 2 * map_registers_max;

struct register_map {
    const char *file; // as given, for messages
    uint32_t count;
    map_register registers[map_registers_max];
    uint32_t value_count;
    map_value values[map_values_max];
    // Index + 1 of a register, 0 for an empty slot: by number, by name.
    uint16_t by_number[map_slots];
    uint16_t by_name[map_slots];
};

// The map that a run reads, before its operands and before the card.
extern register_map fe_reg_map;

// The map of this run: &fe_reg_map once it is read, nullptr without one.
extern const register_map *given_map;

// Reads a whole map from in, or fd when in is nullptr. Returns 0, or -1
// with the first fault.
int read_register_map(FILE *in, int fd, register_map *map, text_error *error);

// Reads the map that file names into *map; returns 0, or -1 having said
// on standard error what was wrong.
int load_register_map(const char *file, register_map *map);

// The register of that number, or nullptr.
const map_register *map_register_at(const register_map &map, uint32_t reg);

// The register of that number in the run's map, or nullptr (and always
// without a map).
const map_register *given_register(uint32_t reg);

// The register of that name in any case, or nullptr.
const map_register *map_register_named(const register_map &map, const char *name, size_t length);

// The field of that name in any case, or nullptr.
const map_field *map_field_named(const map_register &r, const char *name, size_t length);

// The value that a field names so, in any case: 1 with *value, else 0.
int map_value_named(const register_map &map, const map_field &f, const char *name, size_t length,
                    uint32_t *value);

// The bits of a field, in place.
uint8_t map_field_mask(const map_field &f);

#endif
