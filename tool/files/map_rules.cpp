#include "map_rules.h"

#include "map_index.h"

// The bits of reg's fields that have all of attributes.
static uint8_t field_bits(const register_map &map, const map_register &r, uint8_t attributes)
{
    const map_field *fields = map_fields(map, r);
    uint8_t bits = 0;
    for (uint32_t i = 0; i < r.fields; i++) {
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
    auto keep = static_cast<uint8_t>(old & ~mask & ~w1c_bits(map, reg));
    return static_cast<uint8_t>(keep | (value & mask));
}

uint8_t loaded_byte(const register_map *map, uint32_t reg, uint8_t old, uint8_t value, uint8_t mask)
{
    return static_cast<uint8_t>(merged_byte(map, reg, old, value, mask) & ~w1c_bits(map, reg));
}

int load_skips(const register_map *map, uint32_t reg)
{
    return map_register_has(map, reg, map_ro);
}
