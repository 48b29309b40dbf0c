// Register maps: a text file that names a chip's registers, their bit
// fields and the fields' values, and says which registers a read or a
// write disturbs. With a map, registers and fields are named on the
// command line and every result names and decodes them. The reader; the
// map it fills is map.h's, and the index that finds in it map_index.h's.
#ifndef REGISTER_MAP_H
#define REGISTER_MAP_H

#include <cstddef>
#include <cstdio>

#include "map.h"
#include "map_index.h"
#include "text_lines.h"

// Reads a whole map from in, or fd when in is nullptr. Returns 0, or -1
// with the first fault.
int read_register_map(FILE *in, int fd, register_map *map, text_error *error);

// Reads the map that file names into *map; returns 0, or -1 having said
// on standard error what was wrong.
int load_register_map(const char *file, register_map *map);

// Whether word (length bytes) could be a name of a map: a letter or _,
// then letters, digits and _, at most 31 characters, not one that reads
// as a hexadecimal number.
int map_could_name(const char *word, size_t length);

#endif
