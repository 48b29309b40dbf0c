#include "sim_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Keeps a descriptor of the card's off 0, 1 and 2: where the program runs
// with one of those closed, its output must never land in a register file.
static int above_standard(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int error = errno;
    close(fd);
    errno = error;
    return moved;
}

const int dir_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

static int refuse(const char *dir, const char *why)
{
    fprintf(stderr, "velkaro-sim: state folder %s %s\n", dir, why);
    return -1;
}

static int refuse_errno(const char *what, const char *dir, int error)
{
    fprintf(stderr, "velkaro-sim: cannot %s state folder %s: %s\n", what, dir, strerror(error));
    return -1;
}

// Makes each missing parent of path, as mkdir -p would, into made (a copy
// of path). Returns the length of the first parent it made, or 0 when it
// made none; whatever fails shows when the folder itself is made.
static size_t make_parents(const char *path, char (&made)[4096])
{
    size_t len = strlen(path);
    if (len >= sizeof made)
        return 0;
    memcpy(made, path, len + 1);
    size_t first = 0;
    for (char *p = made + 1; *p != '\0'; p++) {
        if (*p != '/')
            continue;
        *p = '\0';
        if (mkdir(made, 0777) == 0 && first == 0)
            first = static_cast<size_t>(p - made);
        *p = '/';
    }
    return first;
}

// Removes, deepest first, the parents that make_parents made.
static void remove_parents(char (&made)[4096], size_t first)
{
    if (first == 0)
        return;
    for (size_t at = strlen(made); at >= first; at--) {
        if (made[at] != '/')
            continue;
        made[at] = '\0';
        rmdir(made);
    }
}

// The folder that VELKARO_SIM_DIR names is the user's choice, shared or
// not, links and all. A folder that cannot be had leaves nothing behind.
static int open_given(const char *dir, store_dir *out)
{
    int fd = openat(AT_FDCWD, dir, dir_flags);
    if (fd < 0 && errno == ENOENT) {
        char made[4096];
        size_t first = make_parents(dir, made);
        if (mkdir(dir, 0777) != 0 && errno != EEXIST) {
            int error = errno;
            remove_parents(made, first);
            return refuse_errno("make", dir, error);
        }
        fd = openat(AT_FDCWD, dir, dir_flags);
        if (fd < 0) {
            int error = errno;
            rmdir(dir);
            remove_parents(made, first);
            return refuse_errno("open", dir, error);
        }
    }
    if (fd < 0)
        return refuse_errno("open", dir, errno);
    out->fd = above_standard(fd);
    return out->fd >= 0 ? 0 : refuse_errno("open", dir, errno);
}

// The default folder lies in shared ground, so it is the real user's own:
// velkaro-sim-UID, made private, and used only while nobody else can have
// planted it or can change what is in it.
static int open_default(store_dir *out)
{
    const char *tmp = getenv("TMPDIR");
    if (tmp == nullptr || tmp[0] != '/')
        tmp = "/tmp";
    size_t len = strlen(tmp);
    while (len > 0 && tmp[len - 1] == '/')
        len--;
    char dir[4096];
    int n = snprintf(dir, sizeof dir, "%.*s/velkaro-sim-%lu", static_cast<int>(len), tmp,
                     static_cast<unsigned long>(getuid()));
    if (n < 0 || static_cast<size_t>(n) >= sizeof dir)
        return refuse_errno("name", tmp, ENAMETOOLONG);

    const int flags = dir_flags | O_NOFOLLOW;
    int fd = openat(AT_FDCWD, dir, flags);
    if (fd < 0 && errno == ENOENT) {
        // The temporary folder is not made: parents made here would be open
        // to anyone, who could then move the folder away. The folder is made
        // 0700 whatever the umask, before it is opened; the change is
        // refused, rather than followed, on a link.
        if (mkdir(dir, 0700) == 0) {
            if (fchmodat(AT_FDCWD, dir, 0700, AT_SYMLINK_NOFOLLOW) != 0)
                return refuse(dir, "cannot be made private");
        } else if (errno != EEXIST) {
            return refuse_errno("make", dir, errno);
        }
        fd = openat(AT_FDCWD, dir, flags);
    }
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
        // A link fails either way, depending on the system; say which it is.
        struct stat st {
        };
        int is_link = lstat(dir, &st) == 0 && S_ISLNK(st.st_mode);
        return refuse(dir, is_link ? "is a symbolic link" : "is not a folder");
    }
    if (fd < 0)
        return refuse_errno("open", dir, errno);

    struct stat st {
    };
    const char *why = nullptr;
    if (fstat(fd, &st) != 0)
        why = "cannot be examined";
    else if (st.st_uid != getuid())
        why = "belongs to another user";
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        why = "is writable by other users";
    if (why != nullptr) {
        close(fd);
        return refuse(dir, why);
    }
    out->fd = above_standard(fd);
    return out->fd >= 0 ? 0 : refuse_errno("open", dir, errno);
}

int store_open_dir(const char *dir, store_dir *out)
{
    return dir != nullptr ? open_given(dir, out) : open_default(out);
}

void store_close_dir(store_dir *dir)
{
    close(dir->fd);
    dir->fd = -1;
}

// Never follow a link, never wait on a FIFO or a device, never adopt a
// terminal: whatever is not a regular file is refused after the open.
const int channel_flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Returns the size of an open channel file, 0 or store_size, or -1 when it
// is not a regular file of either size.
static off_t channel_size(int fd)
{
    struct stat st {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    if (st.st_size != 0 && st.st_size != static_cast<off_t>(store_size))
        return -1;
    return st.st_size;
}

store_file store_no_file()
{
    return store_file{-1, 0};
}

void store_close_file(store_file *file)
{
    if (file->fd >= 0)
        close(file->fd);
    *file = store_no_file();
}

// Opens a channel file for reading or writing; -1 with errno set on failure.
static int open_channel_file(const store_dir *dir, const char *name, int flags)
{
    return above_standard(openat(dir->fd, name, flags | channel_flags, 0666));
}

int store_read(const store_dir *dir, store_file *file, const char *name, uint32_t offset,
               uint8_t *value)
{
    if (offset >= store_size)
        return -1;
    if (file->fd < 0) {
        int fd = open_channel_file(dir, name, O_RDONLY);
        if (fd < 0) {
            if (errno != ENOENT)
                return -1;
            *value = 0;
            return 0;
        }
        off_t size = channel_size(fd);
        if (size <= 0) {
            // An empty file is a channel whose first writer has not sized it
            // yet: kept closed, so that the next read sees that write.
            close(fd);
            if (size < 0)
                return -1;
            *value = 0;
            return 0;
        }
        *file = store_file{fd, 0};
    }
    uint8_t b = 0;
    if (pread(file->fd, &b, 1, static_cast<off_t>(offset)) != 1)
        return -1;
    *value = b;
    return 0;
}

int store_write(const store_dir *dir, store_file *file, const char *name, uint32_t offset,
                uint8_t value)
{
    if (offset >= store_size)
        return -1;
    if (!file->writable) {
        // The channel file is made in its place, never truncated, and sized
        // before its first value goes in: a run killed at any moment leaves
        // an empty file, which reads as a fresh channel, or a whole one, and
        // no file of any other name. Writers that size it at once agree.
        int fd = open_channel_file(dir, name, O_RDWR | O_CREAT | O_EXCL);
        if (fd >= 0) {
            // Whatever the umask, its maker can read and write what it made.
            struct stat st {
            };
            if (fstat(fd, &st) != 0 || fchmod(fd, (st.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0) {
                close(fd);
                return -1;
            }
        } else if (errno == EEXIST) {
            fd = open_channel_file(dir, name, O_RDWR);
        }
        if (fd < 0)
            return -1;
        off_t size = channel_size(fd);
        if (size != static_cast<off_t>(store_size) &&
            (size != 0 || ftruncate(fd, static_cast<off_t>(store_size)) != 0)) {
            close(fd);
            return -1;
        }
        store_close_file(file);
        *file = store_file{fd, 1};
    }
    // One value at its own offset: concurrent writers of other registers are
    // not disturbed, and writers of the same register never mix.
    return pwrite(file->fd, &value, 1, static_cast<off_t>(offset)) == 1 ? 0 : -1;
}

// Opens, without making anything, what the symbolic link file points to,
// when the link is the user's own or its folder's owner's, who could have
// put anything there anyway; a link that another user planted in a shared
// folder is not followed. The link is examined and read through one
// descriptor of its own, so that a link swapped in meanwhile is never
// followed. Returns a descriptor, or -1.
static int open_through_link(const char *file, int flags)
{
    char folder[4096] = ".";
    const char *name = file;
    const char *slash = strrchr(file, '/');
    if (slash != nullptr) {
        // "/name" lies in "/", "a/b/name" in "a/b".
        size_t len = slash == file ? 1 : static_cast<size_t>(slash - file);
        if (len >= sizeof folder)
            return -1;
        memcpy(folder, file, len);
        folder[len] = '\0';
        name = slash + 1;
    }
    int fd = -1;
    // O_PATH: a folder that may be searched but not listed will do.
    int dir = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    int link = dir >= 0 ? openat(dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    struct stat dir_st {
    };
    struct stat link_st {
    };
    if (link >= 0 && fstat(dir, &dir_st) == 0 && fstatat(link, "", &link_st, AT_EMPTY_PATH) == 0 &&
        S_ISLNK(link_st.st_mode) &&
        (link_st.st_uid == geteuid() || link_st.st_uid == dir_st.st_uid)) {
        char target[4096];
        ssize_t n = readlinkat(link, "", target, sizeof target);
        if (n > 0 && static_cast<size_t>(n) < sizeof target) {
            target[n] = '\0';
            // A relative target lies in the link's folder.
            fd = openat(dir, target, flags);
        }
    }
    if (link >= 0)
        close(link);
    if (dir >= 0)
        close(dir);
    return fd;
}

// Whether length more bytes would take the file past the size limit, where
// the write would stop part-way through the line.
static int over_size_limit(int fd, size_t length)
{
    struct rlimit limit {
    };
    struct stat st {
    };
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<rlim_t>(st.st_size) + length > limit.rlim_cur;
}

void store_append_line(const char *file, const char *line, size_t length)
{
    // A FIFO without a reader is skipped rather than waited on; a file is
    // never made through a link.
    const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(file, flags | O_CREAT | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == ELOOP)
        fd = open_through_link(file, flags);
    if (fd < 0)
        return;
    // O_APPEND and a single write keep lines from concurrent runs whole.
    if (!over_size_limit(fd, length)) {
        ssize_t put = write(fd, line, length);
        (void)put;
    }
    close(fd);
}

int store_path_knob(const char *name, char *value, size_t size)
{
    const char *text = getenv(name);
    if (text == nullptr || text[0] == '\0')
        return 0;
    size_t length = strlen(text);
    if (length >= size)
        return -1;
    memcpy(value, text, length + 1);
    return 1;
}

void store_sleep_ms(uint32_t ms)
{
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
