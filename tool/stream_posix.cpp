// The standard streams on POSIX systems.
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/ioctl.h>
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
            poll(&out, 1, -1);
        } else if (n < 0 && errno != EINTR) {
            return errno;
        } else if (n == 0) {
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
    if (poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0)
        return EPIPE;
    return 0;
}
