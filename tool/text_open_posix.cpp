// Opening a text file on POSIX systems. A FIFO is read as it is given, so
// that a set can come from a process substitution; one without a writer
// waits, as it does for every program.
#include <cerrno>
#include <cstring>

#include "text_lines.h"

int text_open(const char *path, text_error *error)
{
    errno = 0;
    if (strcmp(path, "-") != 0 && freopen(path, "rb", stdin) == nullptr) {
        error->line = 0;
        error->error = errno != 0 ? errno : ENOENT;
        error->why[0] = '\0';
        return -1;
    }
    setvbuf(stdin, nullptr, _IONBF, 0);
    return 0;
}
