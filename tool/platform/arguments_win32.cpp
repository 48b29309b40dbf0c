// Windows keeps the command line in UTF-16; it is taken from there into
// fixed storage, as UTF-8, which the rest of the tool reads.
#include <windows.h>

#include "arguments.h"

struct startup_info {
    int new_mode; // cppcheck-suppress unusedStructMember ; msvcrt reads it
};
// msvcrt's own splitting of the UTF-16 command line, as its wmain would get it.
extern "C" int __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***env, int glob,
                              startup_info *info);

void system_arguments(int *argc, char ***argv)
{
    // A command line is at most 32,767 UTF-16 units: 3 bytes of UTF-8 each.
    static char text[3 * 32768];
    static char *args[32768 / 2 + 1];
    int count = 0;
    wchar_t **wide = nullptr;
    wchar_t **env = nullptr;
    startup_info info{0};
    if (__wgetmainargs(&count, &wide, &env, 0, &info) != 0 || count != *argc)
        return;
    int at = 0;
    for (int i = 0; i < count && i < 32768 / 2; i++) {
        int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text + at,
                                    static_cast<int>(sizeof text) - at, nullptr, nullptr);
        if (n <= 0)
            return;
        args[i] = text + at;
        at += n;
    }
    args[count] = nullptr;
    *argc = count;
    *argv = args;
}
