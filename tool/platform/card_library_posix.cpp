// The loaded card library on POSIX systems: the object the dynamic loader
// mapped whose file is the command's card library (or a version of it):
// libvelkaro.so, the card maker's, or libvelkaro-sim.so, the simulated card.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <link.h>

#include "card_library.h"

#if FEREGTOOL_SIMULATED
static const char library[] = "libvelkaro-sim.so";
#else
static const char library[] = "libvelkaro.so";
#endif

static int is_card_library(dl_phdr_info *info, size_t /*size*/, void *found)
{
    const char *slash = strrchr(info->dlpi_name, '/');
    const char *name = slash != nullptr ? slash + 1 : info->dlpi_name;
    if (strncmp(name, library, sizeof library - 1) != 0)
        return 0;
    *static_cast<const char **>(found) = info->dlpi_name;
    return 1;
}

int card_library_path(char *path, size_t size)
{
    const char *loaded = nullptr;
    dl_iterate_phdr(is_card_library, &loaded);
    if (loaded == nullptr || size == 0)
        return -1;
    // The loader keeps the path as the run path made it ($ORIGIN/../lib):
    // shown without its dots and links.
    static char resolved[PATH_MAX];
    const char *shown = realpath(loaded, resolved) != nullptr ? resolved : loaded;
    size_t length = strlen(shown);
    if (length >= size)
        return -1;
    memcpy(path, shown, length + 1);
    return 0;
}
