// The index of a map's registers, by number and by name, hashed so that no
// spacing or naming of registers gathers them in a few slots; and the
// lookups of registers, fields and values, by name exactly or the nearest.
#include "map_index.h"

#include <cstring>

struct lower_table {
    char of[256];
};

static constexpr lower_table make_lower()
{
    lower_table t{};
    for (int c = 0; c < 256; c++)
        t.of[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t;
}

static constexpr lower_table lowered = make_lower();

static char lower(char c)
{
    return lowered.of[static_cast<unsigned char>(c)];
}

int map_same_name(const char *a, const char *b, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        if (lower(a[i]) != lower(b[i]))
            return 0;
    }
    return 1;
}

// Spreads a number's bits over all of its bits, so that no spacing of
// registers (16 apart, 0x2000 apart) puts them in a few slots.
static uint32_t mix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7FEB352DU;
    h ^= h >> 15;
    h *= 0x846CA68BU;
    h ^= h >> 16;
    return h;
}

uint32_t map_name_hash(const char *name, size_t length)
{
    // FNV-1a over the name in lower case, then spread as a number is.
    uint32_t h = 2166136261U;
    for (size_t i = 0; i < length; i++)
        h = (h ^ static_cast<unsigned char>(lower(name[i]))) * 16777619U;
    return mix(h);
}

// The slots of the index: a power of two, or 0 before the first register.
static uint32_t slots(const register_map &map)
{
    return static_cast<uint32_t>(map.index.size());
}

uint32_t map_number_slot(const register_map &map, uint32_t reg)
{
    uint32_t last = slots(map) - 1;
    uint32_t slot = mix(reg) & last;
    while (map.index[slot].number != 0 && map.registers[map.index[slot].number - 1].reg != reg)
        slot = (slot + 1) & last;
    return slot;
}

const map_register *map_register_at(const register_map &map, uint32_t reg)
{
    if (slots(map) == 0)
        return nullptr;
    uint32_t i = map.index[map_number_slot(map, reg)].number;
    return i != 0 ? &map.registers[i - 1] : nullptr;
}

const map_register *map_register_of(const register_map *map, uint32_t reg)
{
    return map != nullptr ? map_register_at(*map, reg) : nullptr;
}

uint32_t map_name_slot(const register_map &map, const char *name, size_t length, uint32_t hash)
{
    uint32_t last = slots(map) - 1;
    uint32_t slot = hash & last;
    for (; map.index[slot].name != 0; slot = (slot + 1) & last) {
        const map_register &r = map.registers[map.index[slot].name - 1];
        const char *other = map_text(map, r.name);
        if (r.hash == hash && map_same_name(other, name, length) && other[length] == '\0')
            break;
    }
    return slot;
}

// The register of that name whose name hashes to hash, or nullptr.
static const map_register *named(const register_map &map, const char *name, size_t length,
                                 uint32_t hash)
{
    uint32_t i = map.index[map_name_slot(map, name, length, hash)].name;
    return i != 0 ? &map.registers[i - 1] : nullptr;
}

const map_register *map_register_named(const register_map &map, const char *name, size_t length)
{
    if (slots(map) == 0 || length > map_name_max)
        return nullptr;
    return named(map, name, length, map_name_hash(name, length));
}

const map_field *map_field_named(const register_map &map, const map_register &r, const char *name,
                                 size_t length)
{
    const map_field *fields = map_fields(map, r);
    for (uint32_t i = 0; i < r.fields; i++) {
        const char *other = map_text(map, fields[i].name);
        if (map_same_name(other, name, length) && other[length] == '\0')
            return &fields[i];
    }
    return nullptr;
}

// A field's value records: the value, the name's length, the name and a
// NUL. Returns the record after at.
static uint32_t next_value(const register_map &map, uint32_t at)
{
    return at + 3 + static_cast<unsigned char>(map.text[at + 1]);
}

int map_value_named(const register_map &map, const map_field &f, const char *name, size_t length,
                    uint32_t *value)
{
    uint32_t at = f.values;
    for (uint32_t i = 0; i < f.count; i++, at = next_value(map, at)) {
        if (static_cast<unsigned char>(map.text[at + 1]) == length &&
            map_same_name(map_text(map, at + 2), name, length)) {
            *value = static_cast<unsigned char>(map.text[at]);
            return 1;
        }
    }
    return 0;
}

const char *map_value_name(const register_map &map, const map_field &f, uint8_t value)
{
    uint32_t at = f.values;
    for (uint32_t i = 0; i < f.count; i++, at = next_value(map, at)) {
        if (static_cast<unsigned char>(map.text[at]) == value)
            return map_text(map, at + 2);
    }
    return nullptr;
}

const char *map_value_at(const register_map &map, const map_field &f, uint32_t k, uint8_t *value)
{
    uint32_t at = f.values;
    for (uint32_t i = 0; i < k; i++)
        at = next_value(map, at);
    *value = static_cast<uint8_t>(map.text[at]);
    return map_text(map, at + 2);
}

// The most edits that a name may be from a word to be offered for it.
static const uint32_t near_edits = 2;

// The edits from a (m bytes) to b (n bytes), in any case: characters
// added, left out or changed, and neighbours swapped; more than
// near_edits is given as near_edits + 1. No name is longer than
// map_name_max, so a word longer than that by more than near_edits is
// never near.
static uint32_t edits(const char *a, size_t m, const char *b, size_t n)
{
    const size_t most = map_name_max + near_edits + 1;
    if (m > most || n > most || (m > n ? m - n : n - m) > near_edits)
        return near_edits + 1;
    // Three rows of the table of distances between prefixes: the one
    // before the last, the last, and the one being filled.
    uint32_t rows[3][most + 1];
    for (size_t j = 0; j <= n; j++)
        rows[1][j] = static_cast<uint32_t>(j);
    for (size_t i = 1; i <= m; i++) {
        uint32_t *before = rows[0];
        uint32_t *last = rows[1];
        uint32_t *row = rows[2];
        row[0] = static_cast<uint32_t>(i);
        for (size_t j = 1; j <= n; j++) {
            uint32_t d = last[j - 1] + (lower(a[i - 1]) != lower(b[j - 1]));
            d = last[j] + 1 < d ? last[j] + 1 : d;
            d = row[j - 1] + 1 < d ? row[j - 1] + 1 : d;
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
                lower(a[i - 2]) == lower(b[j - 1]) && before[j - 2] + 1 < d)
                d = before[j - 2] + 1;
            row[j] = d;
        }
        memcpy(rows[0], rows[1], sizeof rows[0]);
        memcpy(rows[1], rows[2], sizeof rows[1]);
    }
    return rows[1][n] > near_edits ? near_edits + 1 : rows[1][n];
}

// How near name is to word: its edits, or near_edits + 1 when it is not
// near enough to be offered.
static uint32_t nearness(const char *name, const char *word, size_t length)
{
    uint32_t d = edits(word, length, name, strlen(name));
    return d <= near_edits && static_cast<size_t>(d) * 2 < length ? d : near_edits + 1;
}

const map_register *map_register_nearest(const register_map &map, const char *word, size_t length)
{
    const map_register *best = nullptr;
    uint32_t best_edits = near_edits + 1;
    for (uint32_t i = 0; i < map.count; i++) {
        uint32_t d = nearness(map_text(map, map.registers[i].name), word, length);
        if (d < best_edits) {
            best = &map.registers[i];
            best_edits = d;
        }
    }
    return best;
}

const map_field *map_field_nearest(const register_map &map, const map_register &r, const char *word,
                                   size_t length)
{
    const map_field *fields = map_fields(map, r);
    const map_field *best = nullptr;
    uint32_t best_edits = near_edits + 1;
    for (uint32_t i = 0; i < r.fields; i++) {
        uint32_t d = nearness(map_text(map, fields[i].name), word, length);
        if (d < best_edits) {
            best = &fields[i];
            best_edits = d;
        }
    }
    return best;
}

const char *map_value_nearest(const register_map &map, const map_field &f, const char *word,
                              size_t length)
{
    const char *best = nullptr;
    uint32_t best_edits = near_edits + 1;
    uint32_t at = f.values;
    for (uint32_t i = 0; i < f.count; i++, at = next_value(map, at)) {
        uint32_t d = nearness(map_text(map, at + 2), word, length);
        if (d < best_edits) {
            best = map_text(map, at + 2);
            best_edits = d;
        }
    }
    return best;
}

// The slots that a lookup from slot start passes to the one it finds.
static uint32_t probes(const register_map &map, uint32_t start, uint32_t slot)
{
    return ((slot - start) & (slots(map) - 1)) + 1;
}

uint32_t map_longest_probe(const register_map &map)
{
    uint32_t longest = 0;
    for (uint32_t slot = 0; slot < slots(map); slot++) {
        if (map.index[slot].number != 0) {
            const map_register &r = map.registers[map.index[slot].number - 1];
            uint32_t n = probes(map, mix(r.reg) & (slots(map) - 1), slot);
            longest = n > longest ? n : longest;
        }
        if (map.index[slot].name != 0) {
            const map_register &r = map.registers[map.index[slot].name - 1];
            uint32_t n = probes(map, r.hash & (slots(map) - 1), slot);
            longest = n > longest ? n : longest;
        }
    }
    return longest;
}

static void index_register(register_map *map, uint32_t i)
{
    uint32_t last = slots(*map) - 1;
    const map_register &r = map->registers[i];
    uint32_t slot = mix(r.reg) & last;
    while (map->index[slot].number != 0)
        slot = (slot + 1) & last;
    map->index[slot].number = static_cast<uint16_t>(i + 1);
    slot = r.hash & last;
    while (map->index[slot].name != 0)
        slot = (slot + 1) & last;
    map->index[slot].name = static_cast<uint16_t>(i + 1);
}

// The index is kept at most half full, and grows by doubling.
void map_grow_index(register_map *map)
{
    if (2 * (map->count + 1) <= slots(*map))
        return;
    map->index.assign(slots(*map) == 0 ? 16 : 2 * slots(*map), map_slot{0, 0});
    for (uint32_t i = 0; i < map->count; i++)
        index_register(map, i);
}
