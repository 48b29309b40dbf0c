// The standard streams on Windows.
#include <cerrno>
#include <io.h>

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
