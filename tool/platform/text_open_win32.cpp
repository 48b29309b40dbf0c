// Opening a text file on Windows, where a name such as nul.set or
// com1.txt, in any folder, is a device: it would read as empty or wait for
// ever. A file must be on a disk; standard input is read as it is given.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>
#include <windows.h>

#include "text_open.h"

static int upper(char c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Whether the last part of path, before its first dot or colon and its
// trailing blanks, is one of the names that Windows keeps for devices.
static int is_device_name(const char *path)
{
    const char *name = path;
    for (const char *p = path; *p != '\0'; p++) {
        if (*p == '\\' || *p == '/' || (*p == ':' && p == path + 1))
            name = p + 1;
    }
    size_t length = strcspn(name, ".:");
    while (length > 0 && name[length - 1] == ' ')
        length--;
    static const char *const devices[] = {"CON",    "PRN",     "AUX",   "NUL",
                                          "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char *device : devices) {
        size_t i = 0;
        while (i < length && device[i] != '\0' && upper(name[i]) == device[i])
            i++;
        if (i == length && device[i] == '\0')
            return 1;
    }
    // COM0-9 and LPT0-9, with the superscript digits of the ANSI code page.
    if (length != 4)
        return 0;
    char stem[4] = {static_cast<char>(upper(name[0])), static_cast<char>(upper(name[1])),
                    static_cast<char>(upper(name[2])), 0};
    auto digit = static_cast<unsigned char>(name[3]);
    return (strcmp(stem, "COM") == 0 || strcmp(stem, "LPT") == 0) &&
           ((digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3);
}

// Standard input was closed when the run began: the open that was given
// its descriptor opened one of the run's own files.
static int no_standard_input;

int text_open(const char *path, text_error *error)
{
    if (strcmp(path, "-") == 0) {
        if (no_standard_input) {
            error->line = 0;
            error->error = EBADF;
            error->why[0] = '\0';
            return -1;
        }
        // Line ends are read as they are, CRLF or LF, from a pipe too.
        _setmode(0, _O_BINARY);
        return 0;
    }
    if (is_device_name(path)) {
        text_fault(error, 0, "names a device, not a file on a disk");
        return -1;
    }
    static wchar_t wide[32768];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, 32768) == 0) {
        error->line = 0;
        error->error = EINVAL;
        error->why[0] = '\0';
        return -1;
    }
    int fd = _wopen(wide, _O_RDONLY | _O_BINARY);
    if (fd == 0)
        no_standard_input = 1;
    if (fd < 0) {
        error->line = 0;
        error->error = errno;
        error->why[0] = '\0';
        return -1;
    }
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        _close(fd);
        text_fault(error, 0, "is not a file on a disk");
        return -1;
    }
    return fd;
}

// A file on a disk is known by its volume and its index there; a handle
// that is closed, a pipe or a console has no such identity.
static int same_handle_file(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION of_a{};
    BY_HANDLE_FILE_INFORMATION of_b{};
    if (a == nullptr || a == INVALID_HANDLE_VALUE || b == nullptr || b == INVALID_HANDLE_VALUE ||
        !GetFileInformationByHandle(a, &of_a) || !GetFileInformationByHandle(b, &of_b))
        return 0;
    return of_a.dwVolumeSerialNumber == of_b.dwVolumeSerialNumber &&
           of_a.nFileIndexHigh == of_b.nFileIndexHigh && of_a.nFileIndexLow == of_b.nFileIndexLow;
}

static HANDLE handle_of(int fd)
{
    return fd == 0 ? GetStdHandle(STD_INPUT_HANDLE) : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

int same_open_file(int a, int b)
{
    return same_handle_file(handle_of(a), handle_of(b));
}

int text_is_standard_input(int fd)
{
    return same_handle_file(GetStdHandle(STD_INPUT_HANDLE), handle_of(fd));
}

int text_names_open_file(const char * /*path*/, int /*fd*/)
{
    // Opening a file on a disk never waits, and text_open refuses what is
    // not one: the open file is asked once it is open.
    return 0;
}

int text_is_terminal(int fd)
{
    return _isatty(fd);
}

void text_close(int fd)
{
    if (fd != 0 || no_standard_input)
        _close(fd);
}

long long text_size(int fd)
{
    struct _stat64 st {
    };
    if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)
        return -1;
    return static_cast<long long>(st.st_size);
}

long text_read(int fd, char *buffer, size_t size)
{
    return _read(fd, buffer, static_cast<unsigned>(size));
}

void text_put(const char *text, size_t length)
{
    // To a console, as UTF-16, which it shows whatever its code page; to a
    // file or a pipe, as the UTF-8 bytes they are.
    HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    std::vector<wchar_t> wide;
    int n = 0;
    if (GetConsoleMode(console, &mode) && length < 0x7FFFFFFF) {
        wide.resize(length + 1);
        n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), wide.data(),
                                static_cast<int>(wide.size()));
    }
    DWORD put = 0;
    if (n > 0 && WriteConsoleW(console, wide.data(), static_cast<DWORD>(n), &put, nullptr))
        return;
    fwrite(text, 1, length, stderr);
}
