// The loaded card library on Windows: the module libvelkaro.dll, the card
// maker's, or velkaro-sim.dll, the simulated card, wherever Windows found it.
#include <windows.h>

#include "card_library.h"

#if FEREGTOOL_SIMULATED
static const wchar_t library[] = L"velkaro-sim.dll";
#else
static const wchar_t library[] = L"libvelkaro.dll";
#endif

int card_library_path(char *path, size_t size)
{
    HMODULE module = GetModuleHandleW(library);
    static wchar_t wide[32768];
    if (module == nullptr || GetModuleFileNameW(module, wide, 32768) == 0)
        return -1;
    int n =
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, path, static_cast<int>(size), nullptr, nullptr);
    return n > 0 ? 0 : -1;
}
