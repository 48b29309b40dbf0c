// The standard streams on POSIX systems.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "stream.h"

int stream_is_terminal(int fd)
{
    return isatty(fd);
}

int stream_can_redraw(int fd)
{
    return isatty(fd);
}

void stream_terminal_size(int fd, int *lines, int *columns)
{
    winsize size{};
    *lines = *columns = 0;
    if (ioctl(fd, TIOCGWINSZ, &size) == 0) {
        *lines = size.ws_row;
        *columns = size.ws_col;
    }
}

void stream_put_error(const char *text, size_t length)
{
    while (length > 0) {
        ssize_t n = write(STDERR_FILENO, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

int stream_write(const char *data, size_t length)
{
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Output that another program made non-blocking is waited on,
            // as a blocking write would wait, rather than lost.
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&out, 1, -1) < 0 && errno == EINTR)
                return EINTR;
        } else if (n < 0) {
            // A write that waits for a reader who takes nothing is ended by
            // the user's interruption (the only signals caught): what it
            // holds is lost, and said so, rather than waited on for ever.
            return errno;
        } else {
            return EIO;
        }
    }
    return 0;
}

void stream_keep_running()
{
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

int stream_reader_gone()
{
    // A pipe or a FIFO whose last reader has closed it polls as an error.
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&out, 1, 0) != 1)
        return 0;
    // Standard output closed before the run: nothing printed can arrive.
    if ((out.revents & POLLNVAL) != 0)
        return EBADF;
    return (out.revents & (POLLERR | POLLHUP)) != 0 ? EPIPE : 0;
}

size_t stream_room()
{
    rlimit limit{};
    struct stat file {
    };
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        fstat(STDOUT_FILENO, &file) != 0 || !S_ISREG(file.st_mode))
        return SIZE_MAX;
    // Appended output goes at the file's end, other output where it stands.
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    off_t at =
        (flags >= 0 && (flags & O_APPEND) != 0) ? file.st_size : lseek(STDOUT_FILENO, 0, SEEK_CUR);
    if (at < 0)
        return SIZE_MAX;
    auto end = static_cast<uint64_t>(at);
    if (end >= limit.rlim_cur)
        return 0;
    // A room past what a size holds (32 bits) is room enough.
    uint64_t room = limit.rlim_cur - end;
    return room > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(room);
}

int stream_wait_room()
{
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&out, 1, -1) < 0)
        return errno == EINTR ? EINTR : 0;
    if ((out.revents & POLLNVAL) != 0)
        return EBADF;
    return (out.revents & (POLLERR | POLLHUP)) != 0 ? EPIPE : 0;
}

int stream_probe()
{
    // A device answers a write of no bytes as it answers any (/dev/full:
    // no space); a pipe answers it with success whatever its reader did,
    // which stream_reader_gone tells instead.
    if (write(STDOUT_FILENO, "", 0) < 0 && errno != EINTR && errno != EAGAIN)
        return errno;
    return stream_reader_gone();
}
