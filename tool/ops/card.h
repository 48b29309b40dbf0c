// The one door to the card: every register access of every operation goes
// through it, and it opens only while the run may go on. Once the user has
// interrupted, or a line meant for standard output is lost, no further
// access is made, whichever loop of whichever operation asks.
#ifndef CARD_H
#define CARD_H

#include <cstdint>

class report_format;

// Reads reg of the open channel into *data. Before the call, every line
// printed so far is handed to the system, so that a lost one is known at
// once. Returns exit_done with the library's status in *status, or, the
// access not made, exit_failed (output lost) or exit_differs (interrupted).
int card_read(uint32_t reg, uint8_t *data, int32_t *status);

// Echoes the write of value (its low byte written) as the run's format,
// report, echoes it, then writes; under the same checks, and not made when
// the echo could not be written.
int card_write(const report_format &report, uint32_t reg, uint32_t value, int32_t *status);

// What a step that reads one register after another returns when the door
// stayed shut (door, as card_read returned it), having met first_failure
// (0 for none) before: a read that failed is said and fails the step, as
// it would have at the step's end.
int card_shut(int door, int32_t first_failure);

// Pauses ms between two accesses (a wait's, a watch's), in pieces of at
// most 100 ms, and ends at once when the run is interrupted or its
// output's reader has gone: a long interval keeps no channel open for
// nobody.
void card_pause(uint32_t ms);

// Whether an interruption has kept the door shut, and before which
// register: the step under way was cut there.
int card_cut();
uint32_t card_cut_at();

#endif
