// Opening a text file on POSIX systems. A FIFO is read as it is given, so
// that a set can come from a process substitution; one without a writer
// waits, as it does for every program.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text_lines.h"

// Standard input was closed when the run began: the open that was given
// its descriptor opened one of the run's own files.
static int no_standard_input;

int text_open(const char *path, text_error *error)
{
    if (text_same(path, "-"))
        return STDIN_FILENO;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd == STDIN_FILENO)
        no_standard_input = 1;
    if (fd < 0) {
        error->line = 0;
        error->error = errno;
        error->why[0] = '\0';
    }
    return fd;
}

int text_is_standard_input(int fd)
{
    struct stat file {
    };
    struct stat in {
    };
    if (no_standard_input || fstat(fd, &file) != 0 || fstat(STDIN_FILENO, &in) != 0)
        return 0;
    return file.st_dev == in.st_dev && file.st_ino == in.st_ino;
}

void text_close(int fd)
{
    if (fd != STDIN_FILENO)
        close(fd);
}

long text_read(int fd, char *buffer, size_t size)
{
    return static_cast<long>(read(fd, buffer, size));
}

void text_put(const char *text, size_t length)
{
    fwrite(text, 1, length, stderr);
}
