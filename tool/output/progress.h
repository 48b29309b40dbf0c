// How far a long run has got, for a person at a terminal: "N/M registers",
// or in a sequence "N/M steps" and the registers of the step under way, on
// standard error, shown once the work has taken a second, at most 10 times
// a second, and erased before anything else is printed and when the run
// ends. Never in a pipe, a file or beside JSON.
#ifndef PROGRESS_H
#define PROGRESS_H

#include <cstdint>

// Whether progress may be shown at all in this run: not beside JSON.
void progress_allow(int allow);

// The run's work begins: a sequence of steps, or 0 for a command line's
// one step.
void progress_start(uint32_t step_count);

// The step of index (from 0) begins; it goes through so many registers,
// 0 when it counts none.
void progress_step_begins(uint32_t index, uint32_t registers);

// done registers of the step under way are done.
void progress_registers(uint32_t done);

// How many registers of the step under way were done, as it last said.
uint32_t progress_registers_done();

// In a run over several channels, the channel of index at (from 0) of
// count begins; at == count: the last has ended. What is shown begins
// "N/M channels".
void progress_channel(uint32_t at, uint32_t count);

// The work has ended: what is shown is erased.
void progress_end();

// Erases what is shown, for a line about to be written to the same
// terminal; it shows again at the next step.
void progress_clear();

#endif
