// The index of a map's registers by number and by name: the lookups that
// every caller makes, and what the reader (register_map.cpp) needs to fill
// it.
#ifndef MAP_INDEX_H
#define MAP_INDEX_H

#include <cstddef>
#include <cstdint>

#include "map.h"

// Whether a and b, of length bytes each, are the same name in any case.
int map_same_name(const char *a, const char *b, size_t length);

// The hash of a name in the index: names equal in any case hash alike.
uint32_t map_name_hash(const char *name, size_t length);

// Makes room in the index for one more register.
void map_grow_index(register_map *map);

// The slot of the index by number that holds register reg, or the empty
// one where it would go; the index has slots.
uint32_t map_number_slot(const register_map &map, uint32_t reg);

// The slot of the index by name that holds the register of that name,
// whose name hashes to hash, or the empty one where it would go; the index
// has slots.
uint32_t map_name_slot(const register_map &map, const char *name, size_t length, uint32_t hash);

// The lookups.
// The register of that number, or nullptr.
const map_register *map_register_at(const register_map &map, uint32_t reg);

// The register of that number in map, or nullptr (and always without a
// map: nullptr).
const map_register *map_register_of(const register_map *map, uint32_t reg);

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
