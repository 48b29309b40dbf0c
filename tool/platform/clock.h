// Time for the operations that watch a register over time: a monotonic
// clock, a sleep, and the user's interruption, caught as a flag that the
// loop reads (nothing else is done when it comes).
#ifndef CLOCK_H
#define CLOCK_H

#include <cstdint>

// Milliseconds of a clock that only goes forward.
uint64_t clock_ms();

// Sleeps for ms milliseconds, or until the user interrupts.
void sleep_ms(uint32_t ms);

// From now on, an interruption (Ctrl-C, SIGINT, SIGTERM or SIGHUP; on
// Windows Ctrl+C, Ctrl+Break, the console window closed, log-off or
// shutdown) ends no run: it is noted, for interrupted().
void catch_interrupt();

// Whether the user has interrupted since catch_interrupt().
int interrupted();

#endif
