// The standard streams on POSIX systems.
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "stream.h"

int stream_is_terminal(FILE *stream)
{
    return isatty(fileno(stream));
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
