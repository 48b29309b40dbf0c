#include "output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "stream.h"

static int first_error;
static int flush_each_line;

void output_setup()
{
    // To a terminal, each line shows as it is printed, as a dump reads its
    // rows; to a file or a pipe, the largest dump goes out in a few dozen
    // writes. Full buffering on a buffer of our own rather than one from
    // the heap, flushed by hand at each line's end to a terminal (Windows
    // has no line buffering: its _IOLBF buffers fully).
    static char buffer[8192];
    flush_each_line = stream_is_terminal(stdout);
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    // A gone pipe reader or a file-size limit makes a write fail, which is
    // reported; neither may end the run in the middle of its work.
    stream_keep_running();
}

// Remembers the error number of the first failure seen on standard output.
static void note_error(int failed)
{
    if (failed && first_error == 0)
        first_error = errno != 0 ? errno : EIO;
}

// A C variadic, so that the compiler checks each format against its
// arguments as it does printf's.
void output(const char *format, ...) // NOLINT(cert-dcl50-cpp)
{
    errno = 0;
    va_list args;
    va_start(args, format);
    // clang-tidy's analyzer loses va_start when it has read another file of
    // the tree first, and then sees args as uninitialized.
    int n = vfprintf(stdout, format, args); // NOLINT(clang-analyzer-valist.Uninitialized)
    va_end(args);
    note_error(n < 0 || ferror(stdout));
    if (flush_each_line && strchr(format, '\n') != nullptr)
        note_error(fflush(stdout) != 0 || ferror(stdout));
}

int output_flush()
{
    errno = 0;
    note_error(fflush(stdout) != 0 || ferror(stdout));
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
