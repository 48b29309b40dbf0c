#include "output.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "progress.h"
#include "stream.h"
#include "text_lines.h"

static int first_error;
static int flush_each_line;

// Standard output's buffer: lines are handed to the system by the door
// before each card access, and a dump to a file or a pipe goes out in a few
// dozen writes.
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
    while (length > 0) {
        if (buffered == sizeof buffer)
            write_buffer();
        size_t piece = std::min(length, sizeof buffer - buffered);
        memcpy(buffer + buffered, text, piece);
        line_ended |= memchr(text, '\n', piece) != nullptr;
        buffered += piece;
        text += piece;
        length -= piece;
    }
}

// A C variadic, so that the compiler checks each format against its
// arguments as it does printf's.
void output(const char *format, ...) // NOLINT(cert-dcl50-cpp)
{
    // Most lines fit the stack's buffer; a longer one (a long name) is
    // formatted again into one of its size.
    char line[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length >= 0 && static_cast<size_t>(length) < sizeof line) {
        put(line, static_cast<size_t>(length));
    } else if (length >= 0) {
        std::vector<char> longer(static_cast<size_t>(length) + 1);
        vsnprintf(longer.data(), longer.size(), format, again);
        put(longer.data(), static_cast<size_t>(length));
    }
    va_end(again);
    if (flush_each_line && line_ended)
        write_buffer();
}

void output_text(const char *text)
{
    put(text, strlen(text));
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

int output_room_for(size_t bytes)
{
    if (first_error == 0 && stream_room() < bytes)
        first_error = EFBIG;
    return first_error != 0;
}

int output_wait_room()
{
    if (first_error == 0)
        first_error = stream_wait_room();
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
