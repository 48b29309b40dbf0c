/*
 * Answers, for one register address, what the loaded map's attributes allow: whether a sweep may
 * read it, whether a compare skips it, which bits a compare counts, what a read-modify-write
 * writes back, and whether a write is refused as read-only. Each answer starts from
 * given_register. A register it does not find gets the permissive answer: readable, compared in
 * full, no bits cleared, writable.
 */
#include "disturb.h"

#include <cstdio>

#include "register_map.h"
#include "register_set.h"
#include "text_lines.h"

// The bits of reg's fields that have all of attributes.
static uint8_t field_bits(const map_register &r, uint8_t attributes)
{
    uint8_t bits = 0;
    // A field counts only when it has every bit of attributes, not just one of them.
    for (uint32_t i = 0; i < r.fields; i++) {
        if ((r.field[i].attributes & attributes) == attributes)
            bits = static_cast<uint8_t>(bits | map_field_mask(r.field[i]));
    }
    return bits;
}

int sweep_may_read(uint32_t reg)
{
    const map_register *r = given_register(reg);
    return r == nullptr || (r->attributes & map_rclr) == 0;
}

int compare_skips(uint32_t reg)
{
    const map_register *r = given_register(reg);
    return r != nullptr && (r->attributes & (map_rclr | map_volatile)) != 0;
}

uint8_t compared_bits(uint32_t reg, uint8_t mask)
{
    const map_register *r = given_register(reg);
    return r == nullptr ? mask : static_cast<uint8_t>(mask & ~field_bits(*r, map_volatile));
}

uint8_t merged_byte(uint32_t reg, uint8_t old, uint8_t value, uint8_t mask)
{
    const map_register *r = given_register(reg);
    // Example: old 0x0F, value 0xA0, mask 0xF0, a w1c field at 0x01. Then keep is 0x0F & 0x0F &
    // ~0x01 = 0x0E, and 0xAE is written, so the latch read as 1 is not cleared.
    uint8_t clear = r == nullptr ? 0 : field_bits(*r, map_w1c);
    auto keep = static_cast<uint8_t>(old & ~mask & ~clear);
    return static_cast<uint8_t>(keep | (value & mask));
}

static int read_only(uint32_t reg, const char *file, uint32_t line)
{
    const map_register *r = given_register(reg);
    if (r == nullptr || (r->attributes & map_ro) == 0)
        return 0;
    fputs("feregtool: ", stderr);
    if (file != nullptr) {
        text_print_path(file);
        fprintf(stderr, ":%lu: ", static_cast<unsigned long>(line));
    }
    fprintf(stderr, "%s (0x%04lX) is read-only in ", r->name, static_cast<unsigned long>(reg));
    text_print_path(given_map->file);
    fputc('\n', stderr);
    return -1;
}

int refuse_read_only(const fe_reg_req &req)
{
    switch (req.op) {
    case op_write:
        return read_only(req.write_reg, nullptr, 0);
    case op_modify:
        return read_only(req.reg, nullptr, 0);
    case op_load:
        // Each line of the loaded set is checked with its own line in file, and the first
        // read-only register ends the check.
        for (uint32_t i = 0; i < fe_reg_set.count; i++) {
            const register_entry &e = fe_reg_set.entries[i];
            if (read_only(e.reg, req.file, e.line) != 0)
                return -1;
        }
        return 0;
    default:
        return 0;
    }
}
