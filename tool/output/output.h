// Standard output, checked: a result that cannot be written is a failed run,
// and from the moment anything is lost the run leaves the card alone.
#ifndef OUTPUT_H
#define OUTPUT_H

#include <cstddef>

// Buffers standard output, and keeps the process alive when
// a pipe's reader leaves or a file-size limit is reached, so that a lost
// line is an error to report rather than a signal that could stop the run
// at a moment of its own choosing.
void output_setup();

// printf to standard output, remembering why the first failed line failed:
// some C libraries write at once and keep no error number for the flush.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void output(const char *format, ...);

// Puts text on standard output as output("%s", text) does, without its
// format to go through.
void output_text(const char *text);

// Flushes standard output. Returns 0, or the error number of its first
// failed write, which stays the answer from then on.
int output_flush();

// Hands what is printed so far to the system, as output_flush does, but
// leaves the progress shown when nothing is waiting: the card's door asks
// this before every access. Returns 0, or the error number of the first
// failed write.
int output_hand_over();

// Whether anything meant for standard output has been lost so far. Once it
// has, no operation makes a further access to the card: nobody would see
// its result.
int output_lost();

// As output_lost(), and also when standard output is a pipe whose reader
// has gone, which a run that waits and prints nothing meanwhile would not
// otherwise learn until its end.
int output_unread();

// As output_unread(), and also when a write to standard output would fail
// at once (a stream closed, a full device): asked before a write whose
// line is printed only after it, with the write's status (JSON).
int output_unwritable();

// Whether standard output, a file under a file-size limit, lacks room for
// bytes more: then its output is lost (EFBIG) before anything of them is
// written, and 1 is returned.
int output_room_for(size_t bytes);

// Waits until standard output would take a line at once (a full pipe
// drained); returns 1, the output lost, when the wait ends otherwise: the
// reader gone, or an interruption, which ends a run blocked there.
int output_wait_room();

// Flushes standard output for the last time; if anything on it was lost,
// says so on standard error. Returns the exit status to end with: status,
// or 1 where output was lost, unless status is 2 (refused).
int output_finish(int status);

#endif
