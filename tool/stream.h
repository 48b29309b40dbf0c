// What the system says of the standard streams, in one small file per
// platform (stream_posix.cpp, stream_win32.cpp).
#ifndef STREAM_H
#define STREAM_H

#include <cstdio>

// Whether stream (stdout or stderr) is a terminal or console.
int stream_is_terminal(FILE *stream);

// Keeps the process alive when a pipe's reader leaves or a file-size limit
// is reached: the write that meets it fails, and the run says so.
void stream_keep_running();

// Whether standard output is a pipe whose reader has gone, known without
// writing to it. Returns the error number that a write would meet, or 0.
int stream_reader_gone();

#endif
