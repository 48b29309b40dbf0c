#include "output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "print_format.h"
#include "progress.h"
#include "stream.h"
#include "text_lines.h"

static int first_error;
static int flush_each_line;

// Standard output's buffer: the tool's own, so that no byte of it comes from
// the heap, and the largest dump to a file or a pipe goes out in a few dozen
// writes.
static char buffer[8192];
static size_t buffered;
static int line_ended; // a line ended since the last write

void output_setup()
{
    // To a terminal, each line shows as it is printed, as a dump reads its
    // rows.
    flush_each_line = stream_is_terminal(1);

    // A gone pipe reader or a file-size limit makes a write fail, which is
    // reported; neither may end the run in the middle of its work.
    stream_keep_running();
}

// Writes out what is buffered. From the first failed write on, nothing more
// is written: what follows a lost line would read as if nothing were lost.
static void write_buffer()
{
    if (buffered == 0)
        return;
    // Progress on the same terminal is erased, not written over; beside a
    // file or a pipe it stays.
    if (flush_each_line)
        progress_clear();
    if (first_error == 0)
        first_error = stream_write(buffer, buffered);
    buffered = 0;
    line_ended = 0;
}

static void put(const char *text, size_t length)
{
    // Copied a byte at a time: a line is a few dozen bytes, fewer than the
    // C library's memcpy would cost each run to resolve.
    for (size_t i = 0; i < length; i++) {
        if (buffered == sizeof buffer)
            write_buffer();
        buffer[buffered++] = text[i];
        line_ended |= text[i] == '\n';
    }
}

// A C variadic, so that the compiler checks each format against its
// arguments as it does printf's.
void output(const char *format, ...) // NOLINT(cert-dcl50-cpp)
{
    va_list args;
    va_start(args, format);
    print_format(put, format, args);
    va_end(args);
    if (flush_each_line && line_ended)
        write_buffer();
}

void output_text(const char *text)
{
    put(text, text_length(text));
    if (flush_each_line && line_ended)
        write_buffer();
}

int output_flush()
{
    // What follows on standard error is not written over the progress.
    progress_clear();
    write_buffer();
    return first_error;
}

int output_hand_over()
{
    write_buffer();
    return first_error;
}

int output_lost()
{
    return first_error != 0;
}

int output_unread()
{
    if (first_error == 0)
        first_error = stream_reader_gone();
    return first_error != 0;
}

int output_unwritable()
{
    if (first_error == 0)
        first_error = stream_probe();
    return first_error != 0;
}

int output_finish(int status)
{
    int error = output_flush();
    if (error == 0)
        return status;
    fprintf(stderr, FEREGTOOL_NAME ": cannot write standard output: %s\n", strerror(error));
    // A refused command line stays status 2; a run whose result was lost
    // has failed, whatever it found.
    return status == 2 ? 2 : 1;
}
