// What the system says of the standard streams, in one small file per
// platform (stream_posix.cpp, stream_win32.cpp).
#ifndef STREAM_H
#define STREAM_H

#include <cstddef>

// Whether standard output (1) or standard error (2) is a terminal or a
// console; asked of the descriptor, which costs a run less than its stream.
int stream_is_terminal(int fd);

// Whether the terminal on fd (1 or 2) takes the escape sequences that move
// the cursor, erase and highlight: on Windows, once its console is put in
// its virtual-terminal mode, which the call does.
int stream_can_redraw(int fd);

// The lines and columns of the terminal on fd, or 0 when not known.
void stream_terminal_size(int fd, int *lines, int *columns);

// Writes length bytes of text to standard error as they are: a line that a
// terminal shows in place (progress).
void stream_put_error(const char *text, size_t length);

// Writes length bytes of data to standard output, all of them, waiting
// while it is full. Returns 0, or the error number of the write that failed.
int stream_write(const char *data, size_t length);

// Keeps the process alive when a pipe's reader leaves or a file-size limit
// is reached: the write that meets it fails, and the run says so.
void stream_keep_running();

// Whether standard output is a pipe whose reader has gone, known without
// writing to it. Returns the error number that a write would meet, or 0.
int stream_reader_gone();

// How many bytes standard output can still take before the file-size limit
// (ulimit -f), for a regular file under one; SIZE_MAX otherwise (and on
// Windows, which has no such limit).
size_t stream_room();

// Waits until standard output would take a line at once: a pipe with room
// in it (on Windows, where a pipe cannot be asked so, it does not wait).
// Returns 0, or the error number of what ends the wait: the reader gone,
// the stream closed, or an interruption (EINTR).
int stream_wait_room();

// Whether a write to standard output would fail at once, asked with a
// write of no bytes where the system answers one as it would a real write
// (a stream closed, a full device). Returns that error number, or 0.
int stream_probe();

#endif
