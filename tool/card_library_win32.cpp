// The loaded card library on Windows: the module libvelkaro.dll, wherever
// Windows found it.
#include <windows.h>

#include "card_library.h"

int card_library_path(char *path, size_t size)
{
    HMODULE module = GetModuleHandleW(L"libvelkaro.dll");
    static wchar_t wide[32768];
    if (module == nullptr || GetModuleFileNameW(module, wide, 32768) == 0)
        return -1;
    int n =
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, path, static_cast<int>(size), nullptr, nullptr);
    return n > 0 ? 0 : -1;
}
