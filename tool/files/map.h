// A register map as read: its registers, their bit fields and the
// fields' values, with the names of each, and the map of this run. The
// reader (register_map.h) fills it, the index (map_index.h) finds in it.
#ifndef MAP_H
#define MAP_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The limits of one map: more than a chip's map needs, each said when a
// map passes it.
const uint32_t map_registers_max = 4096;
const uint32_t map_fields_max = 8;      // of one register
const uint32_t map_values_max = 131072; // value names of one map
const uint32_t map_name_max = 31;       // characters of a name

// Attributes: of a register, volatile, rclr, ro and reset (it has a reset
// value); of a field, volatile and w1c.
enum { map_volatile = 1, map_rclr = 2, map_ro = 4, map_w1c = 8, map_reset = 16 };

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
    uint8_t reset; // its byte after a reset, with map_reset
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

// The bits of a field, in place.
inline uint8_t map_field_mask(const map_field &f)
{
    return static_cast<uint8_t>(((2U << f.high) - 1U) & ~((1U << f.low) - 1U));
}

#endif
