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

// The channel that the objects are of, in a run over several channels
// (their "span" and "chan" follow "type"); nullptr for none.
struct channel_id;
void json_set_channel(const channel_id *at);

#endif
