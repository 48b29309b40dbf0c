// How far a long run has got, for a person at a terminal: "N/M registers"
// (a sequence: "N/M steps") on standard error, shown once the work has
// taken a second, at most 10 times a second, and erased before it ends.
// Never in a pipe, a file or beside JSON.
#ifndef PROGRESS_H
#define PROGRESS_H

#include <cstdint>

// Whether progress may be shown at all in this run: not beside JSON.
void progress_allow(int allow);

// What the work counts.
enum class progress_unit : uint8_t { registers, steps };

// Work of so many units begins: a run's one step, or a sequence, which
// shows its steps, not the registers of a step (see progress_step).
void progress_start(uint32_t work, progress_unit unit);

// done units of the work are done; a count of another unit than the work's
// is not the work's own, and is passed over.
void progress_step(uint32_t done, progress_unit unit);

// The work has ended: what is shown is erased.
void progress_end();

// Erases what is shown, for a line about to be written to the same
// terminal; it shows again at the next step.
void progress_clear();

#endif
