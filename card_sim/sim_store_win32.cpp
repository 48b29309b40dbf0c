#include "sim_store.h"

#include <cstdio>
#include <cstring>
#include <windows.h>

typedef char folder_path[sizeof store_dir{}.path];

// Paths are UTF-8 here and UTF-16 to Windows, so that a folder of any name
// works: each call takes its path through one of these.
static const wchar_t *wide(const char *path, wchar_t (&into)[32768])
{
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, into, 32768) == 0)
        into[0] = L'\0';
    return into;
}

static BOOL make_folder(const char *path)
{
    static wchar_t name[32768];
    return CreateDirectoryW(wide(path, name), nullptr);
}

static DWORD attributes_of(const char *path)
{
    static wchar_t name[32768];
    return GetFileAttributesW(wide(path, name));
}

static HANDLE open_file(const char *path, DWORD access, DWORD disposition, DWORD flags)
{
    static wchar_t name[32768];
    return CreateFileW(wide(path, name), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       flags, nullptr);
}

// Makes each missing parent of path in turn, into made (a copy of path); a
// drive or a parent that exists already fails harmlessly, and the folder's
// own check tells whether it all worked. Returns the length of the first
// parent it made, or 0 when it made none.
static size_t make_parents(const char *path, folder_path &made)
{
    int n = snprintf(made, sizeof made, "%s", path);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof made)
        return 0;
    size_t first = 0;
    for (char *p = made + 1; *p != '\0'; p++) {
        if (*p != '/' && *p != '\\')
            continue;
        char saved = *p;
        *p = '\0';
        if (make_folder(made) && first == 0)
            first = static_cast<size_t>(p - made);
        *p = saved;
    }
    return first;
}

// Removes, deepest first, the parents that make_parents made.
static void remove_parents(folder_path &made, size_t first)
{
    if (first == 0)
        return;
    for (size_t at = strlen(made); at >= first; at--) {
        if (made[at] != '/' && made[at] != '\\')
            continue;
        made[at] = '\0';
        static wchar_t name[32768];
        RemoveDirectoryW(wide(made, name));
    }
}

// Makes dir, with its parents, when it is missing. Returns its attributes,
// or INVALID_FILE_ATTRIBUTES with the last error set, having removed the
// parents that it made.
static DWORD make_dir(const char *dir)
{
    DWORD attributes = attributes_of(dir);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return attributes;
    folder_path made;
    size_t first = make_parents(dir, made);
    // Another run may make it at the same moment: that is as good.
    if (make_folder(dir) || GetLastError() == ERROR_ALREADY_EXISTS)
        attributes = attributes_of(dir);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        remove_parents(made, first);
        SetLastError(error);
    }
    return attributes;
}

// One line that names the folder and the system's reason.
static int refuse_error(const char *dir, DWORD error)
{
    char text[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' '))
        n--;
    if (n == 0)
        n = static_cast<DWORD>(snprintf(text, sizeof text, "error %lu", error));
    fprintf(stderr, "velkaro-sim: cannot make state folder %s: %.*s\n", dir, static_cast<int>(n),
            text);
    return -1;
}

// The default folder lies in GetTempPath, which is the user's own; a link
// planted there is refused all the same.
static int open_default(store_dir *out)
{
    wchar_t wide_tmp[MAX_PATH + 1];
    DWORD wide_len = GetTempPathW(MAX_PATH + 1, wide_tmp);
    char tmp[4 * MAX_PATH + 1];
    if (wide_len == 0 || wide_len > MAX_PATH)
        return -1;
    int len = WideCharToMultiByte(CP_UTF8, 0, wide_tmp, static_cast<int>(wide_len), tmp,
                                  sizeof tmp - 1, nullptr, nullptr);
    if (len <= 0)
        return -1;
    while (len > 3 && (tmp[len - 1] == '\\' || tmp[len - 1] == '/'))
        len--;
    int n = snprintf(out->path, sizeof out->path, "%.*s\\velkaro-sim", static_cast<int>(len), tmp);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof out->path)
        return -1;
    DWORD attributes = make_dir(out->path);
    const char *why = nullptr;
    if (attributes == INVALID_FILE_ATTRIBUTES)
        why = "cannot be made";
    else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        why = "is a link";
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        why = "is not a folder";
    if (why == nullptr)
        return 0;
    fprintf(stderr, "velkaro-sim: state folder %s %s\n", out->path, why);
    return -1;
}

int store_open_dir(const char *dir, store_dir *out)
{
    if (dir == nullptr)
        return open_default(out);
    int n = snprintf(out->path, sizeof out->path, "%s", dir);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof out->path)
        return refuse_error(dir, ERROR_FILENAME_EXCED_RANGE);
    DWORD attributes = make_dir(dir);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return refuse_error(dir, GetLastError());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return refuse_error(dir, ERROR_DIRECTORY);
    return 0;
}

void store_close_dir(store_dir *dir)
{
    dir->path[0] = '\0';
}

// A channel file's full name; -1 when it does not fit.
static int channel_path(const store_dir *dir, const char *name, char (&path)[4 * MAX_PATH])
{
    int n = snprintf(path, sizeof path, "%s\\%s", dir->path, name);
    return n > 0 && static_cast<size_t>(n) < sizeof path ? 0 : -1;
}

// Checks a channel file once, when the channel first touches it: a regular
// file on disk, not a link (reparse point) nor a folder, either empty or
// whole. Returns its size, or -1 when it is none of these.
static LONGLONG channel_size(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return -1;
    LONGLONG size = static_cast<LONGLONG>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    if (size != 0 && size != static_cast<LONGLONG>(store_size))
        return -1;
    return size;
}

// A register's byte is read and written at the file position, set first:
// a read or write given its offset in an OVERLAPPED is one call, but costs
// a round trip to wine's server each time (to post a completion that
// nobody waits for), where these two cost none.
static int seek_to(HANDLE file, uint32_t offset)
{
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ? 0 : -1;
}

static int read_at(HANDLE file, uint32_t offset, uint8_t *value)
{
    DWORD got = 0;
    return seek_to(file, offset) == 0 && ReadFile(file, value, 1, &got, nullptr) && got == 1 ? 0
                                                                                             : -1;
}

static int write_at(HANDLE file, uint32_t offset, uint8_t value)
{
    DWORD put = 0;
    return seek_to(file, offset) == 0 && WriteFile(file, &value, 1, &put, nullptr) && put == 1 ? 0
                                                                                               : -1;
}

// A link in a channel file's place is opened as itself, and then refused.
const DWORD channel_flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;

store_file store_no_file()
{
    return store_file{nullptr, 0};
}

void store_close_file(store_file *file)
{
    if (file->handle != nullptr)
        CloseHandle(file->handle);
    *file = store_no_file();
}

int store_read(const store_dir *dir, store_file *file, const char *name, uint32_t offset,
               uint8_t *value)
{
    if (offset >= store_size)
        return -1;
    if (file->handle == nullptr) {
        char path[4 * MAX_PATH];
        if (channel_path(dir, name, path) != 0)
            return -1;
        HANDLE h = open_file(path, GENERIC_READ, OPEN_EXISTING, channel_flags);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_FILE_NOT_FOUND)
                return -1;
            *value = 0;
            return 0;
        }
        LONGLONG size = channel_size(h);
        if (size <= 0) {
            // An empty file is a channel whose first writer has not sized it
            // yet: kept closed, so that the next read sees that write.
            CloseHandle(h);
            if (size < 0)
                return -1;
            *value = 0;
            return 0;
        }
        *file = store_file{h, 0};
    }
    return read_at(file->handle, offset, value);
}

int store_write(const store_dir *dir, store_file *file, const char *name, uint32_t offset,
                uint8_t value)
{
    if (offset >= store_size)
        return -1;
    if (!file->writable) {
        char path[4 * MAX_PATH];
        if (channel_path(dir, name, path) != 0)
            return -1;
        // OPEN_ALWAYS makes the file in its place and never truncates it. A
        // new file is sized before its first value goes in; writers that
        // size it at once agree, as the size is always the same.
        HANDLE h = open_file(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, channel_flags);
        if (h == INVALID_HANDLE_VALUE)
            return -1;
        LARGE_INTEGER end{};
        end.QuadPart = store_size;
        LONGLONG size = channel_size(h);
        if (size < 0 ||
            (size == 0 && !(SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h)))) {
            CloseHandle(h);
            return -1;
        }
        store_close_file(file);
        *file = store_file{h, 1};
    }
    // One value at its own offset: concurrent writers of other registers are
    // not disturbed, and writers of the same register never mix.
    return write_at(file->handle, offset, value);
}

void store_append_line(const char *file, const char *line, size_t length)
{
    HANDLE h = open_file(file, FILE_APPEND_DATA, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    // Append-only access and a single write keep lines from concurrent runs whole.
    DWORD put = 0;
    WriteFile(h, line, static_cast<DWORD>(length), &put, nullptr);
    CloseHandle(h);
}

int store_path_knob(const char *name, char *value, size_t size)
{
    wchar_t wide_name[64];
    static wchar_t text[32768];
    if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wide_name, 64) == 0)
        return 0;
    DWORD n = GetEnvironmentVariableW(wide_name, text, 32768);
    if (n == 0 || n >= 32768)
        return 0;
    int length =
        WideCharToMultiByte(CP_UTF8, 0, text, -1, value, static_cast<int>(size), nullptr, nullptr);
    return length > 0 ? 1 : -1;
}

void store_sleep_ms(uint32_t ms)
{
    Sleep(ms);
}
