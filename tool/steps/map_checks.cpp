#include "map_checks.h"

#include <cstdio>

#include "map_index.h"
#include "map_rules.h"
#include "operations.h"
#include "register_set.h"
#include "text_lines.h"

// "feregtool: [SEQUENCE:LINE: ][SET:LINE: ]NAME (0xREG) is WHAT in MAP[WHY]",
// and -1: the line of the sequence, and the line of the set, where there are.
static int refuse(const register_map &map, uint32_t reg, const text_place &named_at,
                  const text_place &at, const char *what, const char *why = "")
{
    fputs(FEREGTOOL_NAME ": ", stderr);
    text_print_place(named_at);
    text_print_place(at);
    fprintf(stderr, "%s (0x%04lX) is %s in ", map_text(map, map_register_at(map, reg)->name),
            static_cast<unsigned long>(reg), what);
    text_print_path(map.file);
    fprintf(stderr, "%s\n", why);
    return -1;
}

int refuse_read_only(const register_map &map, const step &s, const text_place &named_at)
{
    return map_register_has(&map, s.reg, map_ro) ? refuse(map, s.reg, named_at, {}, "read-only")
                                                 : 0;
}

int refuse_load(const register_map &map, const step &s, const text_place &named_at)
{
    const register_set &set = s.set;
    const char *file = s.file;
    for (uint32_t i = 0; i < set.count; i++) {
        const register_entry &e = set.entries[i];
        // A saved set holds every register of its range, the read-only ones
        // too, which its load passes over; a set written by hand names
        // them on purpose.
        if (map_register_has(&map, e.reg, map_ro) && !set.saved)
            return refuse(map, e.reg, named_at, {file, e.line, -1}, "read-only");
        if (e.mask != 0xFF && read_clears(&map, e.reg))
            return refuse(map, e.reg, named_at, {file, e.line, -1}, "read-clear",
                          ": a masked line would read it");
    }
    return 0;
}

int refuse_compare(const register_map &map, const step &s, const text_place &named_at)
{
    const register_set &set = s.set;
    const char *file = s.file;
    for (uint32_t i = 0; i < set.count; i++) {
        const register_entry &e = set.entries[i];
        if (!compare_skips(&map, e.reg) && compared_bits(&map, e.reg, e.mask) != 0)
            return 0;
    }
    fputs(FEREGTOOL_NAME ": ", stderr);
    text_print_place(named_at);
    text_print_path(file);
    fputs(": the set compares no bit\n", stderr);
    return -1;
}

int refuse_by_map(const register_map *map, const step &s, const text_place &named_at)
{
    int (*check)(const register_map &, const step &, const text_place &) =
        operation_of(s.op).map_check;
    if (map == nullptr || check == nullptr)
        return 0;
    return check(*map, s, named_at);
}
