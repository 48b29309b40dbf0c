// The standard streams on Windows.
#include <cerrno>
#include <cstdio>
#include <io.h>
#include <windows.h>

#include "stream.h"

int stream_is_terminal(int fd)
{
    return _isatty(fd);
}

int stream_write(const char *data, size_t length)
{
    // In pieces that an unsigned int counts; in text mode, as the C
    // library's streams would write them (each LF as CRLF).
    while (length > 0) {
        unsigned piece = length < 0x40000000U ? static_cast<unsigned>(length) : 0x40000000U;
        int n = _write(1, data, piece);
        if (n <= 0)
            return n < 0 && errno != 0 ? errno : EIO;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

int stream_can_redraw(int fd)
{
    HANDLE console = GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode))
        return 0;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void stream_terminal_size(int fd, int *lines, int *columns)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    *lines = *columns = 0;
    if (GetConsoleScreenBufferInfo(GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE),
                                   &info)) {
        *lines = info.srWindow.Bottom - info.srWindow.Top + 1;
        *columns = info.srWindow.Right - info.srWindow.Left + 1;
    }
}

void stream_put_error(const char *text, size_t length)
{
    fwrite(text, 1, length, stderr);
}

void stream_keep_running()
{
    // A write to a pipe whose reader has gone fails, and no signal comes.
}

int stream_reader_gone()
{
    // Windows tells that a pipe's reader has gone only to a write of at
    // least a byte (a write of none succeeds, and the pipe's state is not
    // known for a pipe that a shell made): the next line printed tells.
    return 0;
}
