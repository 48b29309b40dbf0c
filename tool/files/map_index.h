// What the map reader (register_map.cpp) needs of the index of a map's
// registers by number and by name (map_index.cpp), beside the lookups that
// register_map.h gives every caller.
#ifndef MAP_INDEX_H
#define MAP_INDEX_H

#include <cstddef>
#include <cstdint>

#include "register_map.h"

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

#endif
