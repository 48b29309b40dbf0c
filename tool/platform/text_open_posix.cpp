// Opening a text file on POSIX systems. A FIFO is read as it is given, so
// that a set can come from a process substitution; one without a writer
// waits, as it does for every program.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text_open.h"

// Standard input was closed when the run began: the open that was given
// its descriptor opened one of the run's own files.
static int no_standard_input;

static int failed(int number, text_error *error)
{
    error->line = 0;
    error->error = number;
    error->why[0] = '\0';
    return -1;
}

int text_open(const char *path, text_error *error)
{
    // Standard input closed at the start is no input, even once one of the
    // run's own files (a map) has been given its descriptor.
    if (strcmp(path, "-") == 0)
        return no_standard_input ? failed(EBADF, error) : STDIN_FILENO;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd == STDIN_FILENO)
        no_standard_input = 1;
    return fd < 0 ? failed(errno, error) : fd;
}

int same_open_file(int a, int b)
{
    struct stat of_a {
    };
    struct stat of_b {
    };
    if (fstat(a, &of_a) != 0 || fstat(b, &of_b) != 0)
        return 0;
    return of_a.st_dev == of_b.st_dev && of_a.st_ino == of_b.st_ino;
}

int text_is_standard_input(int fd)
{
    return !no_standard_input && same_open_file(fd, STDIN_FILENO);
}

int text_names_open_file(const char *path, int fd)
{
    struct stat named {
    };
    struct stat open_file {
    };
    if ((fd == STDIN_FILENO && no_standard_input) || stat(path, &named) != 0 ||
        fstat(fd, &open_file) != 0)
        return 0;
    return named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
}

int text_is_terminal(int fd)
{
    return isatty(fd);
}

void text_close(int fd)
{
    if (fd != STDIN_FILENO || no_standard_input)
        close(fd);
}

long long text_size(int fd)
{
    struct stat st {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

long text_read(int fd, char *buffer, size_t size)
{
    return static_cast<long>(read(fd, buffer, size));
}

void text_put(const char *text, size_t length)
{
    fwrite(text, 1, length, stderr);
}
