/*
 * Answers each question of map_rules.h by looking reg up with map_register_of, which gives nullptr
 * without a map, so then every rule falls back to nothing disturbed: the attribute tests give 0,
 * masks pass through whole and no write-1-to-clear bit is forced to 0. Field-level answers come
 * from field_bits, which ORs together the masks of a register's fields. reset_lines turns these
 * answers into one line per register that has a reset value.
 */
#include "map_rules.h"

#include <algorithm>

#include "map_index.h"

// The bits of reg's fields that have all of attributes.
static uint8_t field_bits(const register_map &map, const map_register &r, uint8_t attributes)
{
    const map_field *fields = map_fields(map, r);
    uint8_t bits = 0;
    for (uint32_t i = 0; i < r.fields; i++) {
        // A field counts only when it has every one of attributes, unlike map_register_has, which
        // needs just one of them.
        if ((fields[i].attributes & attributes) == attributes)
            bits = static_cast<uint8_t>(bits | map_field_mask(fields[i]));
    }
    return bits;
}

int map_register_has(const register_map *map, uint32_t reg, uint8_t attributes)
{
    const map_register *r = map_register_of(map, reg);
    return r != nullptr && (r->attributes & attributes) != 0;
}

int read_clears(const register_map *map, uint32_t reg)
{
    return map_register_has(map, reg, map_rclr);
}

int sweep_may_read(const register_map *map, uint32_t reg)
{
    return !read_clears(map, reg);
}

int compare_skips(const register_map *map, uint32_t reg)
{
    return map_register_has(map, reg, map_rclr | map_volatile);
}

uint8_t compared_bits(const register_map *map, uint32_t reg, uint8_t mask)
{
    const map_register *r = map_register_of(map, reg);
    return r == nullptr ? mask : static_cast<uint8_t>(mask & ~field_bits(*map, *r, map_volatile));
}

static uint8_t w1c_bits(const register_map *map, uint32_t reg)
{
    const map_register *r = map_register_of(map, reg);
    return r == nullptr ? 0 : field_bits(*map, *r, map_w1c);
}

uint8_t merged_byte(const register_map *map, uint32_t reg, uint8_t old, uint8_t value, uint8_t mask)
{
    // Example: old 0x83, value 0x00, mask 0x01, w1c bit 7: keep = 0x83 & 0xFE & 0x7F = 0x02, so
    // the latched 1 in bit 7 is written back as 0.
    auto keep = static_cast<uint8_t>(old & ~mask & ~w1c_bits(map, reg));
    return static_cast<uint8_t>(keep | (value & mask));
}

uint8_t loaded_byte(const register_map *map, uint32_t reg, uint8_t old, uint8_t value, uint8_t mask)
{
    // Clears the write-1-to-clear bits once more, now inside mask too: a value of 0x80 under mask
    // 0xFF with w1c bit 7 loads as 0x00.
    return static_cast<uint8_t>(merged_byte(map, reg, old, value, mask) & ~w1c_bits(map, reg));
}

int load_skips(const register_map *map, uint32_t reg)
{
    return map_register_has(map, reg, map_ro);
}

uint8_t reset_compared_bits(const register_map *map, uint32_t reg)
{
    return static_cast<uint8_t>(compared_bits(map, reg, 0xFF) & ~w1c_bits(map, reg));
}

std::vector<reset_line> reset_lines(const register_map &map)
{
    std::vector<reset_line> lines;
    for (const map_register &r : map.registers) {
        if ((r.attributes & map_reset) == 0)
            continue;
        uint8_t mask = reset_compared_bits(&map, r.reg);
        const char *left_out = nullptr;
        // rclr is tested first, so a register that is both rclr and volatile is reported as not
        // read; the mask reason applies only when neither attribute is set.
        if ((r.attributes & map_rclr) != 0)
            left_out = "not read: rclr";
        else if ((r.attributes & map_volatile) != 0)
            left_out = "not compared: volatile";
        else if (mask == 0)
            left_out = "not compared: every bit volatile or w1c";
        lines.push_back(reset_line{r.reg, r.reset, mask, left_out});
    }
    // map.registers keeps the file's order, so the lines are sorted here; the reader refuses a
    // register number given twice, so no two lines tie.
    std::sort(lines.begin(), lines.end(),
              [](const reset_line &a, const reset_line &b) { return a.reg < b.reg; });
    return lines;
}
