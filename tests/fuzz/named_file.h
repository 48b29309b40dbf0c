// A file that a fuzzer fills with each input and hands over by its name, as
// a run is handed a map or a sequence: a memory file, so that nothing is
// left on disk.
#ifndef NAMED_FILE_H
#define NAMED_FILE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

struct named_file {
    const char *label; // what the memory file is called, for a reader of /proc
    int fd;
    char path[64];
};

// Makes f hold exactly the size bytes at data; returns its name.
inline const char *named_file_holding(named_file *f, const uint8_t *data, size_t size)
{
    if (f->fd < 0) {
        f->fd = memfd_create(f->label, 0);
        if (f->fd < 0)
            abort();
        snprintf(f->path, sizeof f->path, "/proc/self/fd/%d", f->fd);
    }
    if (ftruncate(f->fd, 0) != 0 ||
        (size > 0 && pwrite(f->fd, data, size, 0) != static_cast<ssize_t>(size)))
        abort();
    return f->path;
}

#endif
