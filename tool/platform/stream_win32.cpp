// The standard streams on Windows.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <io.h>
#include <windows.h>
#include <winternl.h>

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
    // The write end of a pipe is told the pipe's state where it may read
    // the pipe's attributes, as CreatePipe's write end may (and so a
    // shell's pipe): once the reader has closed its end, the pipe is
    // closing. A write of no bytes is no test: it succeeds on some pipes
    // whose reader has gone (under wine, a Unix pipe), and on a message
    // pipe it would be an empty message to the reader. What does not
    // answer (a file, a console, a pipe without that right, no stream) is
    // asked once only: the next line printed tells.
    static int unanswered;
    intptr_t out = _get_osfhandle(1);
    // No standard output at all: nothing printed can arrive.
    if (out <= 0 || reinterpret_cast<HANDLE>(out) == INVALID_HANDLE_VALUE)
        return EBADF;
    if (unanswered != 0)
        return 0;
    // FILE_PIPE_DISCONNECTED_STATE and FILE_PIPE_CLOSING_STATE, of the
    // driver kit's headers.
    const ULONG disconnected = 1;
    const ULONG closing = 4;
    IO_STATUS_BLOCK io{};
    FILE_PIPE_LOCAL_INFORMATION pipe{};
    if (NtQueryInformationFile(reinterpret_cast<HANDLE>(out), &io, &pipe, sizeof pipe,
                               FilePipeLocalInformation) < 0) {
        unanswered = 1;
        return 0;
    }
    // The error number that the write would meet: the C library has none
    // of its own for a pipe being closed, and calls it an invalid argument.
    return pipe.NamedPipeState == closing || pipe.NamedPipeState == disconnected ? EINVAL : 0;
}

size_t stream_room()
{
    return SIZE_MAX;
}

int stream_wait_room()
{
    // An anonymous pipe tells no room to its writer: the write that follows
    // waits as any write does.
    return 0;
}

int stream_probe()
{
    int gone = stream_reader_gone();
    if (gone != 0)
        return gone;
    // A file or a device answers a write of no bytes as it would a real
    // one; a pipe is not asked so (on a message pipe it would be an empty
    // message), its state told above.
    HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(1));
    DWORD put = 0;
    if (GetFileType(out) == FILE_TYPE_PIPE || WriteFile(out, "", 0, &put, nullptr))
        return 0;
    DWORD error = GetLastError();
    if (error == ERROR_INVALID_HANDLE)
        return EBADF;
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
}
