// JSON Lines on standard output, written by hand into the output buffer:
// one object per line, its members in the order they are put.
#ifndef JSON_H
#define JSON_H

#include <cstddef>
#include <cstdint>

// Begins an object: {"type":"TYPE", and "step":N within a sequence.
void json_begin(const char *type);

// Ends the object and its line.
void json_end();

// A member whose value is an integer, a boolean, a string or seconds given
// in milliseconds (a number with three decimals).
void json_integer(const char *key, long long value);
void json_boolean(const char *key, int value);
void json_string(const char *key, const char *text);
void json_seconds(const char *key, uint64_t ms);

// A member whose value is an object: json_open(key), its members, json_close().
void json_open(const char *key);
void json_close();

// The step of a sequence that the objects belong to, from 1; 0 for a
// command line of one step, whose objects have no "step".
void json_set_step(uint32_t step);

// Puts text as the inside of a JSON string: " and \ escaped, control
// characters (C0, DEL and C1: U+0000-U+001F, U+007F-U+009F) and bytes that
// are no part of a UTF-8 character as \u00XX, so that the line stays valid
// JSON whatever a name or a path holds, and shows no control to a terminal. Returns the bytes
// put into out (size bytes), at most 6 for each byte of text.
size_t json_escaped(const char *text, size_t length, char *out, size_t size);

#endif
