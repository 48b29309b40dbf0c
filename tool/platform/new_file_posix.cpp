#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "new_file.h"

int new_file_taken(const char *path)
{
    struct stat st {
    };
    return lstat(path, &st) == 0 || errno != ENOENT;
}

// The folder that holds path, flushed too, so that the file's name is on
// the disk as well as its bytes; a system that cannot flush a folder says
// so, and is taken at its word.
static int sync_folder(const char *path)
{
    const char *slash = strrchr(path, '/');
    std::string folder = slash == nullptr ? "." : slash == path ? "/" : std::string(path, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        return errno;
    int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return error;
}

int new_file_write(const char *path, const char *data, size_t size)
{
    // O_EXCL: nothing that is there is written over, and a link, even one
    // that points nowhere, is not followed.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return errno;
    int error = 0;
    while (size > 0 && error == 0) {
        ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            error = errno;
        }
    }
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = sync_folder(path);
    if (error != 0)
        unlink(path);
    return error;
}
