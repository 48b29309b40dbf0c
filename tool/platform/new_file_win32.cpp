#include <cerrno>
#include <cwctype>
#include <string>
#include <vector>
#include <windows.h>

#include "new_file.h"

static std::vector<wchar_t> wide_path(const char *path)
{
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    std::vector<wchar_t> wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), n);
    return wide;
}

// The C library's error number nearest to Windows' last error.
static int last_error()
{
    switch (GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

int new_file_check(const char *path)
{
    std::vector<wchar_t> wide = wide_path(path);
    if (wide[0] == L'\0')
        return EINVAL;
    if (GetFileAttributesW(wide.data()) != INVALID_FILE_ATTRIBUTES)
        return EEXIST;
    return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : last_error();
}

std::string new_file_identity(const char *path)
{
    // The full name, its . and .. worked out, in one case: Windows' names
    // are the same in any case.
    std::vector<wchar_t> wide = wide_path(path);
    static wchar_t full[32768];
    DWORD n = wide[0] == L'\0' ? 0 : GetFullPathNameW(wide.data(), 32768, full, nullptr);
    if (n == 0 || n >= 32768)
        return path;
    for (DWORD i = 0; i < n; i++)
        full[i] = static_cast<wchar_t>(towupper(full[i]));
    static char utf8[4 * 32768];
    int length = WideCharToMultiByte(CP_UTF8, 0, full, static_cast<int>(n), utf8,
                                     static_cast<int>(sizeof utf8), nullptr, nullptr);
    return length > 0 ? std::string(utf8, static_cast<size_t>(length)) : std::string(path);
}

int new_file_write(const char *path, const char *data, size_t size)
{
    std::vector<wchar_t> wide = wide_path(path);
    if (wide[0] == L'\0')
        return EINVAL;
    // CREATE_NEW: nothing that is there is written over; a link (a reparse
    // point) is not followed.
    HANDLE file = CreateFileW(wide.data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return last_error();
    // A device name (NUL, COM1) opens the device, not a file on a disk.
    int on_disk = GetFileType(file) == FILE_TYPE_DISK;
    int error = on_disk ? 0 : EINVAL;
    while (size > 0 && error == 0) {
        DWORD chunk = size > 1U << 30 ? 1U << 30 : static_cast<DWORD>(size);
        DWORD put = 0;
        if (!WriteFile(file, data, chunk, &put, nullptr) || put == 0)
            error = last_error();
        data += put;
        size -= put;
    }
    if (error == 0 && !FlushFileBuffers(file))
        error = last_error();
    if (!CloseHandle(file) && error == 0)
        error = last_error();
    if (error != 0 && on_disk)
        DeleteFileW(wide.data());
    return error;
}
