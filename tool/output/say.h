// The lines of standard error that every format keeps, for people: an
// access that failed, a mismatch, where a run stopped.
#ifndef SAY_H
#define SAY_H

#include <cstdint>

void say_read_failed(int32_t status);
void say_write_failed(int32_t status);
void say_verify_failed(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask);
void say_wait_failed(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask, uint64_t waited_ms);
void say_stopped(const char *sequence, uint32_t line, uint32_t done, uint32_t steps);
void say_interrupted(const char *keyword, uint32_t reg, uint32_t done, uint32_t registers);
void say_open_failed(int32_t span, int32_t chan, int32_t fd);

#endif
