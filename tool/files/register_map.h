// Register maps: a text file that names a chip's registers, their bit
// fields and the fields' values, and says which registers a read or a
// write disturbs. With a map, registers and fields are named on the
// command line and every result names and decodes them.
#ifndef REGISTER_MAP_H
#define REGISTER_MAP_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "text_lines.h"

// The limits of one map: more than a chip's map needs, each said when a
// map passes it.
const uint32_t map_registers_max = 4096;
const uint32_t map_fields_max = 8;      // of one register
const uint32_t map_values_max = 131072; // value names of one map
const uint32_t map_name_max = 31;       // characters of a name

// Register attributes.
enum { map_volatile = 1, map_rclr = 2, map_ro = 4 };
// Field attributes (volatile as above).
enum { map_w1c = 8 };

// A field. Its name and its values lie in the map's text (map_text): the
// values as records of the value, the name's length, and the name.
struct map_field {
    uint32_t name;   // in the map's text
    uint32_t values; // its first value's record in the map's text
    uint16_t count;  // of its values
    uint8_t high;
    uint8_t low;
    uint8_t attributes;
};

// A register: its fields are the map's fields from first_field on.
struct map_register {
    uint32_t reg;
    uint32_t name;        // in the map's text
    uint32_t hash;        // of its name, in any case
    uint16_t first_field; // in the map's fields, fewer than 65,536
    uint8_t attributes;
    uint8_t fields;
};

// The most fields of a map: a field's place fits a register's first_field.
const uint32_t map_all_fields_max = map_registers_max * map_fields_max;
static_assert(map_all_fields_max <= 65536, "a field's place fits a register's first_field");

// A slot of the index of the registers by number and by name: index + 1
// of a register, 0 for none.
struct map_slot {
    uint16_t number;
    uint16_t name;
};

// A map as read: its storage grows with the map.
struct register_map {
    const char *file; // as given, for messages
    uint32_t count;   // of registers
    uint32_t value_count;
    std::vector<map_register> registers;
    // A power of two of slots, at least twice the registers, by number and
    // by name side by side (map_index.cpp).
    std::vector<map_slot> index;
    std::vector<map_field> fields;
    // The names of registers and fields, each ended by a NUL, and the
    // fields' value records.
    std::vector<char> text;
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

// A name of the map (of a register or a field) as a C string.
inline const char *map_text(const register_map &map, uint32_t at)
{
    return map.text.data() + at;
}

// The fields of a register, r.fields of them.
inline const map_field *map_fields(const register_map &map, const map_register &r)
{
    return map.fields.data() + r.first_field;
}

// The register of that number, or nullptr.
const map_register *map_register_at(const register_map &map, uint32_t reg);

// The register of that number in the run's map, or nullptr (and always
// without a map).
const map_register *given_register(uint32_t reg);

// The register of that name in any case, or nullptr.
const map_register *map_register_named(const register_map &map, const char *name, size_t length);

// The field of that name of a register in any case, or nullptr.
const map_field *map_field_named(const register_map &map, const map_register &r, const char *name,
                                 size_t length);

// The value that a field names so, in any case: 1 with *value, else 0.
int map_value_named(const register_map &map, const map_field &f, const char *name, size_t length,
                    uint32_t *value);

// The name that a field gives a value, or nullptr.
const char *map_value_name(const register_map &map, const map_field &f, uint8_t value);

// The k-th value that a field names (from 0): its name, and *value.
const char *map_value_at(const register_map &map, const map_field &f, uint32_t k, uint8_t *value);

// The bits of a field, in place.
uint8_t map_field_mask(const map_field &f);

// Whether word (length bytes) could be a name of a map: a letter or _,
// then letters, digits and _, at most 31 characters, not one that reads
// as a hexadecimal number.
int map_could_name(const char *word, size_t length);

// The name of the map nearest to word (length bytes), in any case, when it
// is near enough to be what was meant: at most 2 edits (a character added,
// left out or changed, or two neighbours swapped) and fewer than half of
// word's characters; of names as near, the first in the map. nullptr when
// none is: a register's, a field's of register r, a value's of field f.
const map_register *map_register_nearest(const register_map &map, const char *word, size_t length);
const map_field *map_field_nearest(const register_map &map, const map_register &r, const char *word,
                                   size_t length);
const char *map_value_nearest(const register_map &map, const map_field &f, const char *word,
                              size_t length);

// The most slots that a lookup in the map's index passes, by number or by
// name: how well its registers spread (for tests and benchmarks).
uint32_t map_longest_probe(const register_map &map);

#endif
