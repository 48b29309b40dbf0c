/*
 * Uses the attributes the given map puts on registers and their fields to decide which registers a
 * step must not read, compare or load, and which bits a compare or a write keeps. A register
 * missing from the map has no attribute, so nothing is skipped and every bit of the mask counts.
 * Each refuse_ function says on standard error why a step is refused and returns -1, or returns 0.
 */
#include "disturb.h"

#include <cstdio>

#include "operations.h"
#include "register_map.h"
#include "register_set.h"
#include "text_lines.h"

// The bits of reg's fields that have all of attributes.
static uint8_t field_bits(const map_register &r, uint8_t attributes)
{
    const map_field *fields = map_fields(*given_map, r);
    uint8_t bits = 0;
    for (uint32_t i = 0; i < r.fields; i++) {
        // A field counts only when it has every attribute asked for; its mask's bits are OR-ed
        // into the result.
        if ((fields[i].attributes & attributes) == attributes)
            bits = static_cast<uint8_t>(bits | map_field_mask(fields[i]));
    }
    return bits;
}

static int has(uint32_t reg, uint8_t attributes)
{
    // Unlike field_bits, any one of the attributes is enough here, and a register missing from the
    // map has none.
    const map_register *r = given_register(reg);
    return r != nullptr && (r->attributes & attributes) != 0;
}

int read_clears(uint32_t reg)
{
    return has(reg, map_rclr);
}

int sweep_may_read(uint32_t reg)
{
    return !read_clears(reg);
}

int compare_skips(uint32_t reg)
{
    return has(reg, map_rclr | map_volatile);
}

uint8_t compared_bits(uint32_t reg, uint8_t mask)
{
    const map_register *r = given_register(reg);
    // Volatile fields drop out of the compared mask: a mask of 0xFF over a volatile field of bits
    // 0x0C compares 0xF3.
    return r == nullptr ? mask : static_cast<uint8_t>(mask & ~field_bits(*r, map_volatile));
}

static uint8_t w1c_bits(uint32_t reg)
{
    const map_register *r = given_register(reg);
    return r == nullptr ? 0 : field_bits(*r, map_w1c);
}

uint8_t merged_byte(uint32_t reg, uint8_t old, uint8_t value, uint8_t mask)
{
    // Old write-1-to-clear bits are not carried over, so a merge never writes 1 to one it was not
    // asked to: old 0xA5, value 0x0F, mask 0x0F and w1c bits 0x80 keep 0x20 and give 0x2F.
    auto keep = static_cast<uint8_t>(old & ~mask & ~w1c_bits(reg));
    return static_cast<uint8_t>(keep | (value & mask));
}

uint8_t loaded_byte(uint32_t reg, uint8_t old, uint8_t value, uint8_t mask)
{
    // A load also drops the w1c bits that value itself sets, so it writes none of them.
    return static_cast<uint8_t>(merged_byte(reg, old, value, mask) & ~w1c_bits(reg));
}

int load_skips(uint32_t reg)
{
    return has(reg, map_ro);
}

// "feregtool: [SEQUENCE:LINE: ][SET:LINE: ]NAME (0xREG) is WHAT in MAP[WHY]",
// and -1: the line of the sequence, and the line of the set, where there are.
static int refuse(uint32_t reg, const text_place &named_at, const text_place &at, const char *what,
                  const char *why = "")
{
    fputs(FEREGTOOL_NAME ": ", stderr);
    text_print_place(named_at);
    text_print_place(at);
    fprintf(stderr, "%s (0x%04lX) is %s in ", map_text(*given_map, given_register(reg)->name),
            static_cast<unsigned long>(reg), what);
    text_print_path(given_map->file);
    fprintf(stderr, "%s\n", why);
    return -1;
}

int refuse_read_only(const step &s, const text_place &named_at)
{
    return has(s.reg, map_ro) ? refuse(s.reg, named_at, {}, "read-only") : 0;
}

int refuse_load(const step &s, const text_place &named_at)
{
    const register_set &set = s.set;
    const char *file = s.file;
    for (uint32_t i = 0; i < set.count; i++) {
        const register_entry &e = set.entries[i];
        // A saved set holds every register of its range, the read-only ones
        // too, which its load passes over; a set written by hand names
        // them on purpose.
        if (has(e.reg, map_ro) && !set.saved)
            return refuse(e.reg, named_at, {file, e.line, -1}, "read-only");
        if (e.mask != 0xFF && read_clears(e.reg))
            return refuse(e.reg, named_at, {file, e.line, -1}, "read-clear",
                          ": a masked line would read it");
    }
    return 0;
}

int refuse_compare(const step &s, const text_place &named_at)
{
    const register_set &set = s.set;
    const char *file = s.file;
    for (uint32_t i = 0; i < set.count; i++) {
        const register_entry &e = set.entries[i];
        // The first entry with any compared bit is enough. An empty set, or one whose every entry
        // is skipped or masked away, is refused.
        if (!compare_skips(e.reg) && compared_bits(e.reg, e.mask) != 0)
            return 0;
    }
    fputs(FEREGTOOL_NAME ": ", stderr);
    text_print_place(named_at);
    text_print_path(file);
    fputs(": the set compares no bit\n", stderr);
    return -1;
}

int refuse_by_map(const step &s, const text_place &named_at)
{
    int (*check)(const step &, const text_place &) = operation_of(s.op).map_check;
    // Without a map, or for an operation with no map check, nothing is refused.
    if (given_map == nullptr || check == nullptr)
        return 0;
    return check(s, named_at);
}
