// The lines of standard error that every format keeps, for people: an
// access that failed, a mismatch, where a run stopped.
#ifndef SAY_H
#define SAY_H

#include <cstdint>

struct channel_id;

// In a run over several channels, the channel whose lines follow (nullptr:
// the run's own): each line then begins "span S chan C: ".
void say_channel(const channel_id *at);

// What every line begins with: standard output handed over first, so that
// the line follows what it holds, then the channel's prefix.
void say_begins();

void say_read_failed(int32_t status);
void say_write_failed(int32_t status);
void say_verify_failed(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask);
void say_wait_failed(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask, uint64_t waited_ms);
void say_stopped(const char *sequence, uint32_t line, uint32_t done, uint32_t steps);
void say_interrupted(const char *keyword, uint32_t reg, uint32_t done, uint32_t registers);
void say_open_failed(int32_t span, int32_t chan, int32_t fd);

// A run over several channels that stopped at the channel at, done of its
// count of channels done.
void say_channels_stopped(const channel_id &at, uint32_t done, uint32_t count);

#endif
