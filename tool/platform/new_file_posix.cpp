#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "new_file.h"

// The folder that holds path, and its own name there.
static std::string folder_of(const char *path, const char **name)
{
    const char *slash = strrchr(path, '/');
    *name = slash == nullptr ? path : slash + 1;
    return slash == nullptr ? "." : slash == path ? "/" : std::string(path, slash);
}

int new_file_check(const char *path)
{
    struct stat st {
    };
    if (lstat(path, &st) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    const char *name = nullptr;
    std::string folder = folder_of(path, &name);
    if (stat(folder.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    // A folder that this user may not make a file in fails before the card
    // rather than after its open.
    return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

std::string new_file_identity(const char *path)
{
    const char *name = nullptr;
    std::string folder = folder_of(path, &name);
    char *real = realpath(folder.c_str(), nullptr);
    if (real == nullptr)
        return path;
    std::string identity = std::string(real) + "/" + name;
    free(real);
    return identity;
}

// The folder that holds path, flushed too, so that the file's name is on
// the disk as well as its bytes. A folder that may be written but not read
// cannot be opened to be flushed: the file's own flush is all there is.
static int sync_folder(const char *path)
{
    const char *name = nullptr;
    std::string folder = folder_of(path, &name);
    int fd = open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        return errno == EACCES ? 0 : errno;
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
