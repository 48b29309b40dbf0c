#include "register_map.h"

#include <cstring>

#include "numbers.h"

register_map fe_reg_map;
const register_map *given_map;

static unsigned kind(char c)
{
    return text_kind(c);
}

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

// Whether a (of length bytes) and b (of length bytes) are the same name,
// in any case.
static int same_name(const char *a, const char *b, size_t length)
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

static uint64_t load8(const char *p)
{
    uint64_t x = 0;
    memcpy(&x, p, sizeof x);
    return x;
}

// The first n (0 to 8) bytes of a load of 8, in memory's order.
static uint64_t first_bytes(size_t n)
{
    static const unsigned char ones[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint64_t mask = 0;
    memcpy(&mask, ones + 8 - n, sizeof mask);
    return mask;
}

// A name's key, taken 8 bytes at a time, each byte with its 0x20 bit set:
// a letter in lower case, and the other bytes of a name apart from each
// other. Names equal in any case have equal keys. 8 bytes past the name
// are read: a name read from the map lies in the reader's block, which has
// room after its end.
static uint64_t name_key(const char *name, size_t length)
{
    const uint64_t fold = 0x2020202020202020ULL;
    const uint64_t spread = 0x9E3779B97F4A7C15ULL;
    uint64_t key = length;
    size_t at = 0;
    for (; at + 8 <= length; at += 8)
        key = (key ^ (load8(name + at) | fold)) * spread;
    if (at < length)
        key = (key ^ ((load8(name + at) | fold) & first_bytes(length - at))) * spread;
    return key ^ (key >> 31);
}

// The hash of a register's name in the map's index.
static uint32_t name_hash(uint64_t key)
{
    return mix(static_cast<uint32_t>(key >> 32) ^ static_cast<uint32_t>(key));
}

// The key of a name of any length, from anywhere: copied where it may be
// read past.
static uint64_t key_of(const char *name, size_t length)
{
    char copy[map_name_max + 1 + 8] = {};
    memcpy(copy, name, length);
    return name_key(copy, length);
}

// The slot of the index by number that holds register reg, or the empty
// one where it would go; the index has slots.
static uint32_t number_slot(const register_map &map, uint32_t reg)
{
    uint32_t last = map.slots - 1;
    uint32_t slot = mix(reg) & last;
    while (map.index[slot].number != 0 && map.registers[map.index[slot].number - 1].reg != reg)
        slot = (slot + 1) & last;
    return slot;
}

const map_register *map_register_at(const register_map &map, uint32_t reg)
{
    if (map.slots == 0)
        return nullptr;
    uint32_t i = map.index[number_slot(map, reg)].number;
    return i != 0 ? &map.registers[i - 1] : nullptr;
}

const map_register *given_register(uint32_t reg)
{
    return given_map != nullptr ? map_register_at(*given_map, reg) : nullptr;
}

// The slot of the index by name that holds the register of that name,
// whose name hashes to hash, or the empty one where it would go.
static uint32_t name_slot(const register_map &map, const char *name, size_t length, uint32_t hash)
{
    uint32_t last = map.slots - 1;
    uint32_t slot = hash & last;
    for (; map.index[slot].name != 0; slot = (slot + 1) & last) {
        const map_register &r = map.registers[map.index[slot].name - 1];
        const char *other = map_text(map, r.name);
        if (r.hash == hash && same_name(other, name, length) && other[length] == '\0')
            break;
    }
    return slot;
}

// The register of that name whose name hashes to hash, or nullptr.
static const map_register *named(const register_map &map, const char *name, size_t length,
                                 uint32_t hash)
{
    uint32_t i = map.index[name_slot(map, name, length, hash)].name;
    return i != 0 ? &map.registers[i - 1] : nullptr;
}

const map_register *map_register_named(const register_map &map, const char *name, size_t length)
{
    if (map.slots == 0 || length > map_name_max)
        return nullptr;
    return named(map, name, length, name_hash(key_of(name, length)));
}

const map_field *map_field_named(const register_map &map, const map_register &r, const char *name,
                                 size_t length)
{
    const map_field *fields = map_fields(map, r);
    for (uint32_t i = 0; i < r.fields; i++) {
        const char *other = map_text(map, fields[i].name);
        if (same_name(other, name, length) && other[length] == '\0')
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
            same_name(map.text + at + 2, name, length)) {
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
            return map.text + at + 2;
    }
    return nullptr;
}

const char *map_value_at(const register_map &map, const map_field &f, uint32_t k, uint8_t *value)
{
    uint32_t at = f.values;
    for (uint32_t i = 0; i < k; i++)
        at = next_value(map, at);
    *value = static_cast<uint8_t>(map.text[at]);
    return map.text + at + 2;
}

uint8_t map_field_mask(const map_field &f)
{
    return static_cast<uint8_t>(((2U << f.high) - 1U) & ~((1U << f.low) - 1U));
}

int map_could_name(const char *word, size_t length)
{
    if (length == 0 || length > map_name_max || (kind(word[0]) & text_first) == 0)
        return 0;
    int hex = 1;
    for (size_t i = 0; i < length; i++) {
        if ((kind(word[i]) & text_name) == 0)
            return 0;
        hex = hex && (kind(word[i]) & text_hex) != 0;
    }
    return !hex;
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
        uint32_t d = nearness(map.text + at + 2, word, length);
        if (d < best_edits) {
            best = map.text + at + 2;
            best_edits = d;
        }
    }
    return best;
}

// The slots that a lookup from slot start passes to the one it finds.
static uint32_t probes(const register_map &map, uint32_t start, uint32_t slot)
{
    return ((slot - start) & (map.slots - 1)) + 1;
}

uint32_t map_longest_probe(const register_map &map)
{
    uint32_t longest = 0;
    for (uint32_t slot = 0; slot < map.slots; slot++) {
        if (map.index[slot].number != 0) {
            const map_register &r = map.registers[map.index[slot].number - 1];
            uint32_t n = probes(map, mix(r.reg) & (map.slots - 1), slot);
            longest = n > longest ? n : longest;
        }
        if (map.index[slot].name != 0) {
            const map_register &r = map.registers[map.index[slot].name - 1];
            uint32_t n = probes(map, r.hash & (map.slots - 1), slot);
            longest = n > longest ? n : longest;
        }
    }
    return longest;
}

static void index_register(register_map *map, uint32_t i)
{
    uint32_t last = map->slots - 1;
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

// Makes room in the index for one more register: it is kept at most half
// full, and grows by doubling, cleared only as far as it is used.
static void grow_index(register_map *map)
{
    if (2 * (map->count + 1) <= map->slots)
        return;
    map->slots = map->slots == 0 ? 16 : 2 * map->slots;
    memset(map->index, 0, map->slots * sizeof map->index[0]);
    for (uint32_t i = 0; i < map->count; i++)
        index_register(map, i);
}

// What a reading remembers of the lines it has read, so that a line met
// again is not read again: a chip repeats its banks of registers, and the
// lines of their fields with them. It is the reading's alone; nothing is
// kept from one run to the next.
const uint32_t memo_line_max = 128; // the longest field line remembered
const uint32_t memo_after = 32;     // field lines read before a line or layout is remembered

struct memo_line {
    uint32_t text; // in memo.text
    uint32_t length;
    uint32_t hash;
    uint32_t mask; // the field's bits
    map_field field;
    uint64_t key;
};

const uint32_t memo_block_max = 2048;         // the longest block remembered
const uint32_t memo_block_text_max = 1048576; // the text pool's room for blocks, beside lines

// A block of lines, and what reading it made of the register before it.
struct memo_block {
    uint32_t text; // in memo.text
    uint32_t length;
    uint32_t key; // of its first 16 bytes
    uint32_t lines;
    uint32_t values; // that its fields name
    uint32_t reg;    // the register it was read for, whose fields it gave
    uint32_t used;
    uint32_t fields_hash;
    uint64_t field_keys[map_fields_max];
};

// A register whose fields later registers share, and their hash.
struct memo_layout {
    uint32_t reg;
    uint32_t hash;
};

// The memo's three tables side by side, their slots and their entries, so
// that a reading that remembers a few of each touches a page of them.
struct memo_slot {
    uint16_t line; // index + 1 of an entry, 0 for none
    uint16_t layout;
    uint16_t block;
};

struct memo_entry {
    memo_line line;
    // The registers whose fields later registers share, by their fields'
    // hash: a register's fields lie once in the map, however many share them.
    memo_layout layout;
    // Whole blocks of lines, from after a register's line to the next
    // register's: a bank repeats them, and a block met again is taken at
    // once, by comparing its bytes.
    memo_block block;
};

const uint32_t memo_text_max = map_all_fields_max * memo_line_max + memo_block_text_max;

// The counters first, and the reader of the map's file right after them:
// a small map touches one page of both, and none of the tables after them.
struct reading_memo {
    uint32_t field_lines;
    uint32_t lines;
    uint32_t line_slots; // in use, a power of two
    uint32_t layout_count;
    uint32_t layout_slots;
    uint32_t block_count;
    uint32_t block_slots;
    uint32_t text_used; // of the lines and the blocks
    text_reader reader;
    memo_slot slot[2 * map_all_fields_max];
    memo_entry entry[map_all_fields_max];
    char text[memo_text_max + 8];
};

alignas(4096) static reading_memo memo;

// Whether a (in the memo) and b (in the block) are the same n bytes; both
// may be read 8 bytes past their end.
static int same_bytes(const char *a, const char *b, size_t n)
{
    size_t at = 0;
    for (; at + 8 <= n; at += 8) {
        if (load8(a + at) != load8(b + at))
            return 0;
    }
    return at == n || ((load8(a + at) ^ load8(b + at)) & first_bytes(n - at)) == 0;
}

// The byte that the lowest of the high bits set in z stands for: 0 to 7.
static unsigned lowest_byte(uint64_t z)
{
    uint64_t bit = z & (~z + 1);
    return static_cast<unsigned>(((bit >> 7) * 0x0001020304050607ULL) >> 56);
}

// Taking a line 8 bytes at a time, its first byte the lowest of each 8:
// the machines the tool is built for are all of them little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a little-endian machine");

// The length of the line at p, up to its LF (which lies before the end of
// the block), and in *hash the hash of its bytes: one pass, 8 bytes at a
// time.
static size_t line_span(const char *p, uint32_t *hash)
{
    const uint64_t ones = 0x0101010101010101ULL;
    const uint64_t lf = 0x0A0A0A0A0A0A0A0AULL;
    uint64_t h = 0;
    for (size_t at = 0;; at += 8) {
        uint64_t x = load8(p + at);
        uint64_t t = x ^ lf;
        uint64_t z = (t - ones) & ~t & (ones << 7);
        if (z != 0) {
            unsigned n = lowest_byte(z);
            h = (h ^ (x & first_bytes(n))) * 0x9E3779B97F4A7C15ULL;
            *hash = mix(static_cast<uint32_t>(h >> 32) ^ static_cast<uint32_t>(h) ^ n);
            return at + n;
        }
        h = (h ^ x) * 0x9E3779B97F4A7C15ULL;
    }
}

// Puts entry (its index + 1) of hash hash in the first free slot from the
// hash's on, in a table of the memo's slots that has size of them.
static void place(uint16_t memo_slot::*table, uint32_t size, uint32_t hash, uint32_t entry)
{
    uint32_t last = size - 1;
    uint32_t slot = hash & last;
    while (memo.slot[slot].*table != 0)
        slot = (slot + 1) & last;
    memo.slot[slot].*table = static_cast<uint16_t>(entry);
}

// Adds the entry after the count that a table of the memo's slots holds,
// of hash hash, the table kept at most half full: it grows by doubling,
// cleared only as far as it is used, and its entries are put back (their
// hashes in hash_of).
static void add_entry(uint16_t memo_slot::*table, uint32_t *size, uint32_t *count, uint32_t hash,
                      uint32_t (*hash_of)(uint32_t entry))
{
    if (2 * (*count + 1) > *size) {
        *size = *size == 0 ? 16 : 2 * *size;
        for (uint32_t slot = 0; slot < *size; slot++)
            memo.slot[slot].*table = 0;
        for (uint32_t entry = 0; entry < *count; entry++)
            place(table, *size, hash_of(entry), entry + 1);
    }
    place(table, *size, hash, ++*count);
}

static uint32_t line_hash_of(uint32_t entry)
{
    return memo.entry[entry].line.hash;
}

// The line of n bytes at p, read before in the same reading, or nullptr.
static const memo_line *remembered(const char *p, size_t n, uint32_t hash)
{
    if (memo.line_slots == 0)
        return nullptr;
    uint32_t last = memo.line_slots - 1;
    for (uint32_t slot = hash & last; memo.slot[slot].line != 0; slot = (slot + 1) & last) {
        const memo_line &l = memo.entry[memo.slot[slot].line - 1].line;
        if (l.hash == hash && l.length == n && same_bytes(memo.text + l.text, p, n))
            return &l;
    }
    return nullptr;
}

// Remembers the line of n bytes at p, read into field f of key key.
static void remember(const char *p, size_t n, uint32_t hash, const map_field &f, uint64_t key)
{
    if (n > memo_line_max || memo.lines == map_all_fields_max || n > memo_text_max - memo.text_used)
        return;
    memo.entry[memo.lines].line =
        memo_line{memo.text_used, static_cast<uint32_t>(n), hash, map_field_mask(f), f, key};
    // 8 bytes at a time, as the line is read: the text has room after it.
    for (size_t at = 0; at < n; at += 8) {
        uint64_t x = load8(p + at);
        memcpy(memo.text + memo.text_used + at, &x, sizeof x);
    }
    memo.text_used += static_cast<uint32_t>(n);
    add_entry(&memo_slot::line, &memo.line_slots, &memo.lines, hash, line_hash_of);
}

// Whether n fields at a and at b are the same, their bytes taken 8 at a time.
static int same_fields(const map_field *a, const map_field *b, uint32_t n)
{
    static_assert(sizeof(map_field) == 16, "a field is 16 bytes, none of them padding");
    const auto *x = reinterpret_cast<const char *>(a);
    const auto *y = reinterpret_cast<const char *>(b);
    for (size_t at = 0; at < n * sizeof(map_field); at += 8) {
        if (load8(x + at) != load8(y + at))
            return 0;
    }
    return 1;
}

static uint32_t layout_hash_of(uint32_t entry)
{
    return memo.entry[entry].layout.hash;
}

// What reading a map keeps besides the map: where it is, and of the
// register that was read last, the bits its fields take and their names'
// keys, so that a field is checked against the others at once.
struct map_reading {
    register_map *map;
    text_error *error;
    uint32_t number; // of the line
    uint32_t used;
    uint32_t fields_hash; // of the register's fields so far
    uint64_t field_keys[map_fields_max];
    const char *line;      // being read
    const char *block;     // the lines after the last register's, in this run, or nullptr
    uint32_t block_line;   // the number of that register's line
    uint32_t block_values; // the map's value names before the block
    int block_met;         // a line of the block was met before
    int shared;            // the register shares the fields of another
};

// Copies a name into the map's text; returns where it lies there.
static uint32_t keep_name(register_map *map, const char *at, size_t length)
{
    uint32_t kept = map->text_used;
    memcpy(map->text + kept, at, map_name_copy);
    map->text[kept + length] = '\0';
    map->text_used += static_cast<uint32_t>(length) + 1;
    return kept;
}

// The register read last is whole: when an earlier register has the same
// fields, it shares theirs, and its own copies are let go.
static void close_register(register_map *map, uint32_t fields_hash)
{
    // A map of a few registers gains nothing by sharing their fields.
    if (map->count == 0 || memo.field_lines < memo_after)
        return;
    uint32_t i = map->count - 1;
    map_register &r = map->registers[i];
    const map_field *fields = map_fields(*map, r);
    uint32_t hash = mix(fields_hash);
    uint32_t last = memo.layout_slots - 1;
    for (uint32_t slot = hash & last; memo.layout_slots != 0 && memo.slot[slot].layout != 0;
         slot = (slot + 1) & last) {
        const memo_layout &o = memo.entry[memo.slot[slot].layout - 1].layout;
        const map_register &other = map->registers[o.reg];
        if (o.hash != hash || other.fields != r.fields)
            continue;
        if (same_fields(fields, map_fields(*map, other), r.fields)) {
            map->field_count -= r.fields;
            r.first_field = other.first_field;
            return;
        }
    }
    memo.entry[memo.layout_count].layout = memo_layout{i, hash};
    add_entry(&memo_slot::layout, &memo.layout_slots, &memo.layout_count, hash, layout_hash_of);
}

// The key of a block: its first 16 bytes (read past its end, where the
// reader's block has room).
static uint32_t block_key(const char *p)
{
    return mix(static_cast<uint32_t>(load8(p) ^ load8(p + 8) * 0x9E3779B97F4A7C15ULL >> 32));
}

static uint32_t block_hash_of(uint32_t entry)
{
    return memo.entry[entry].block.key;
}

// A register's line begins at m->line: the lines since the last
// register's are a block, which is remembered when a line of it was met
// before (a bank that repeats), and the reading ends it there.
static void remember_block(map_reading *m)
{
    const char *at = m->block;
    m->block = nullptr;
    if (at == nullptr || !m->block_met)
        return;
    auto n = static_cast<uint32_t>(m->line - at);
    if (n > memo_block_max || memo.block_count == map_registers_max ||
        n > memo_text_max - memo.text_used)
        return;
    const register_map &map = *m->map;
    memo_block &b = memo.entry[memo.block_count].block;
    b.text = memo.text_used;
    b.length = n;
    b.key = block_key(at);
    b.lines = m->number - 1 - m->block_line;
    b.values = map.value_count - m->block_values;
    b.reg = map.count - 1;
    b.used = m->used;
    b.fields_hash = m->fields_hash;
    memcpy(b.field_keys, m->field_keys, sizeof b.field_keys);
    memcpy(memo.text + b.text, at, n);
    memo.text_used += n;
    add_entry(&memo_slot::block, &memo.block_slots, &memo.block_count, b.key, block_hash_of);
}

// A register's line has been read, and its fields' lines begin at p: when
// they begin with a block met before, the block is taken as it was read,
// and the reading goes on after it. Returns where it goes on.
static const char *after_register(map_reading *m, const char *p, const char *end)
{
    register_map *map = m->map;
    m->block = p;
    m->block_line = m->number;
    m->block_values = map->value_count;
    m->block_met = 0;
    if (memo.block_slots == 0)
        return p;
    uint32_t key = block_key(p);
    uint32_t last = memo.block_slots - 1;
    auto room = static_cast<size_t>(end - p);
    for (uint32_t slot = key & last; memo.slot[slot].block != 0; slot = (slot + 1) & last) {
        const memo_block &b = memo.entry[memo.slot[slot].block - 1].block;
        if (b.key != key || b.length > room || memcmp(memo.text + b.text, p, b.length) != 0)
            continue;
        // The same lines after the same start read the same, but for the
        // limits of the whole map, which the lines are read for again.
        if (b.values > map_values_max - map->value_count || b.lines > text_lines_max - m->number)
            return p;
        // The register shares the fields of the one the block was read
        // for, as it would once whole.
        const map_register &from = map->registers[b.reg];
        map_register &r = map->registers[map->count - 1];
        r.first_field = from.first_field;
        r.fields = from.fields;
        m->shared = 1;
        map->value_count += b.values;
        m->number += b.lines;
        m->used = b.used;
        m->fields_hash = b.fields_hash;
        memcpy(m->field_keys, b.field_keys, sizeof m->field_keys);
        m->block = nullptr;
        return p + b.length;
    }
    return p;
}

// Adds a register, which goes in the index's slots at_number and at_name.
static void add_register(map_reading *m, uint32_t reg, uint32_t at_number, const char *name,
                         size_t length, uint32_t hash, uint32_t at_name, uint8_t attributes)
{
    register_map *map = m->map;
    remember_block(m);
    if (!m->shared)
        close_register(map, m->fields_hash);
    map->registers[map->count] = map_register{reg,        keep_name(map, name, length),
                                              hash,       static_cast<uint16_t>(map->field_count),
                                              attributes, 0};
    auto entry = static_cast<uint16_t>(++map->count);
    map->index[at_number].number = entry;
    map->index[at_name].name = entry;
    m->used = 0;
    m->fields_hash = 0;
    m->shared = 0;
}

static void add_field(map_reading *m, const map_field &f, uint32_t mask, uint64_t key)
{
    register_map *map = m->map;
    map_register &r = map->registers[map->count - 1];
    if (m->shared) {
        // A field after a block taken as read before: the register's
        // fields become its own, to be added to.
        const map_field *fields = map_fields(*map, r);
        for (uint32_t i = 0; i < r.fields; i++)
            map->fields[map->field_count + i] = fields[i];
        r.first_field = static_cast<uint16_t>(map->field_count);
        map->field_count += r.fields;
        m->shared = 0;
    }
    map->fields[map->field_count++] = f;
    m->field_keys[r.fields++] = key;
    m->used |= mask;
    // The fields of equal registers are equal to the last byte of where
    // their names and values lie: enough for a hash.
    m->fields_hash = (m->fields_hash ^ f.name ^ f.values << 12 ^ mask << 24) * 0x9E3779B1U;
}

// Whether [at, at + length) is a name as a map may give one: a letter or _
// first, at most 31 characters, not one that reads as a hexadecimal number
// (ADD, FACE, B); its characters are known to be letters, digits and _.
static int good_name(const char *at, size_t length)
{
    if (length == 0 || length > map_name_max || (kind(*at) & text_first) == 0)
        return 0;
    for (size_t i = 0; i < length; i++) {
        if ((kind(at[i]) & text_hex) == 0)
            return 1;
    }
    return 0;
}

// Whether a word of the line, at p, is the keyword of n bytes.
// The keyword is compared in one load of 8 bytes, which the line has room
// for after its end.
static int is_keyword(const char *p, const char *keyword, size_t n)
{
    uint64_t want = 0;
    memcpy(&want, keyword, n);
    return ((load8(p) ^ want) & first_bytes(n)) == 0 &&
           (kind(p[n]) & (text_blank | text_stop)) != 0;
}

// A short key of a name: its first and last 8 bytes, in any case. Names
// equal in any case have equal keys; names with equal keys are most often
// equal, which the complete reading then tells.
static uint64_t short_key(const char *name, size_t length)
{
    const uint64_t fold = 0x2020202020202020ULL;
    if (length < 8)
        return (load8(name) | fold) & first_bytes(length);
    return (load8(name) | fold) ^ ((load8(name + length - 8) | fold) * 0x9E3779B97F4A7C15ULL);
}

// Scans a name from p: returns its end. *plain is whether it is a name as
// a map may give one (a letter or _ first, at most 31 characters, and not
// one that reads as a hexadecimal number).
static const char *scan_name(const char *p, int *plain)
{
    const char *name = p;
    unsigned first = kind(*p);
    while ((kind(*p) & text_name) != 0)
        p++;
    auto length = static_cast<size_t>(p - name);
    *plain = (first & text_first) != 0 && length <= map_name_max;
    // Only a name that begins with a to f can read as a number: the rest
    // is looked at for that one alone.
    if ((first & text_hex) != 0)
        *plain = *plain && good_name(name, length);
    return p;
}

// The common shapes of a line, read at the speed of scanning it: each
// returns where the line's words end (an LF, a CR or a #), or nullptr when
// the line is of any other shape or wrong, having kept nothing, so that
// the complete reading below reads it again and says what is wrong.

// NUMBER NAME ATTRIBUTE..., the number of at most 8 digits.
static const char *quick_register(map_reading *m, const char *p)
{
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    const char *digits = p;
    uint32_t reg = 0;
    for (unsigned d = 0; (d = text_digit(*p)) < 16; p++)
        reg = reg << 4 | d;
    if (p == digits || p - digits > 8 || (kind(*p) & text_blank) == 0)
        return nullptr;
    while ((kind(*p) & text_blank) != 0)
        p++;
    const char *name = p;
    int plain = 0;
    p = scan_name(p, &plain);
    auto length = static_cast<size_t>(p - name);
    if ((kind(*p) & (text_blank | text_stop)) == 0 || !plain)
        return nullptr;
    uint8_t attributes = 0;
    for (;;) {
        while ((kind(*p) & text_blank) != 0)
            p++;
        if ((kind(*p) & text_stop) != 0)
            break;
        if (is_keyword(p, "volatile", 8)) {
            attributes |= map_volatile;
            p += 8;
        } else if (is_keyword(p, "rclr", 4)) {
            attributes |= map_rclr;
            p += 4;
        } else if (is_keyword(p, "ro", 2)) {
            attributes |= map_ro;
            p += 2;
        } else {
            return nullptr;
        }
    }
    register_map *map = m->map;
    if (map->count == map_registers_max)
        return nullptr;
    grow_index(map);
    uint32_t at_number = number_slot(*map, reg);
    uint32_t hash = name_hash(name_key(name, length));
    uint32_t at_name = name_slot(*map, name, length, hash);
    if (map->index[at_number].number != 0 || map->index[at_name].name != 0)
        return nullptr;
    add_register(m, reg, at_number, name, length, hash, at_name, attributes);
    return p;
}

// NAME[BITS] ATTRIBUTE... VALUE=NAME..., each value plain hexadecimal
// digits; p is at a byte that may begin a name. What the map holds is kept
// in locals while the line is read: a store into the map's text could be
// a store into anything, and would have the compiler read it all again.
static const char *quick_field(map_reading *m, const char *p)
{
    register_map *map = m->map;
    const char *name = p;
    int plain = 0;
    p = scan_name(p, &plain);
    auto length = static_cast<size_t>(p - name);
    uint32_t count = map->count;
    if (*p != '[' || !plain || count == 0)
        return nullptr;
    uint32_t fields = map->registers[count - 1].fields;
    auto high = static_cast<unsigned>(p[1] - '0');
    unsigned low = high;
    if (p[2] == ':') {
        low = static_cast<unsigned>(p[3] - '0');
        p += 2;
    }
    if (high > 7 || low > high || p[2] != ']' || (kind(p[3]) & (text_blank | text_stop)) == 0 ||
        fields == map_fields_max)
        return nullptr;
    p += 3;
    unsigned mask = (2U << high) - (1U << low);
    uint64_t key = short_key(name, length);
    if ((m->used & mask) != 0)
        return nullptr;
    for (uint32_t i = 0; i < fields; i++) {
        if (m->field_keys[i] == key)
            return nullptr;
    }
    char *text = map->text;
    uint32_t used = map->text_used;
    uint32_t value_room = map_values_max - map->value_count;
    uint32_t name_at = used;
    memcpy(text + used, name, map_name_copy);
    text[used + length] = '\0';
    used += static_cast<uint32_t>(length) + 1;
    uint32_t values_at = used;
    uint8_t attributes = 0;
    // The values named so far, and their names' keys.
    uint32_t values_named = 0;
    uint8_t values[256];
    uint64_t keys[256];
    unsigned largest = mask >> low;
    for (;;) {
        while ((kind(*p) & text_blank) != 0)
            p++;
        unsigned digit = text_digit(*p);
        if (digit >= 16) {
            if ((kind(*p) & text_stop) != 0)
                break;
            if (is_keyword(p, "volatile", 8)) {
                attributes |= map_volatile;
                p += 8;
                continue;
            }
            if (is_keyword(p, "w1c", 3)) {
                attributes |= map_w1c;
                p += 3;
                continue;
            }
            return nullptr;
        }
        unsigned value = digit;
        while ((digit = text_digit(*++p)) < 16 && value <= largest)
            value = value << 4 | digit;
        const char *value_name = p + 1;
        if (*p != '=' || value > largest)
            return nullptr;
        p = scan_name(value_name, &plain);
        auto value_length = static_cast<size_t>(p - value_name);
        if ((kind(*p) & (text_blank | text_stop)) == 0 || !plain || value_length == 0 ||
            values_named == value_room)
            return nullptr;
        uint64_t value_key = short_key(value_name, value_length);
        for (uint32_t i = 0; i < values_named; i++) {
            if (values[i] == value || keys[i] == value_key)
                return nullptr;
        }
        values[values_named] = static_cast<uint8_t>(value);
        keys[values_named++] = value_key;
        text[used] = static_cast<char>(value);
        text[used + 1] = static_cast<char>(value_length);
        memcpy(text + used + 2, value_name, map_name_copy);
        text[used + 2 + value_length] = '\0';
        used += static_cast<uint32_t>(value_length) + 3;
    }
    map->text_used = used;
    map->value_count += values_named;
    map_field f{name_at,
                values_at,
                static_cast<uint16_t>(values_named),
                static_cast<uint8_t>(high),
                static_cast<uint8_t>(low),
                attributes,
                {}};
    add_field(m, f, mask, key);
    return p;
}

// A line that begins as a field's does: one read before in this reading is
// taken as it was read, and checked only against the register's other
// fields; another is read, and remembered. Returns as quick_field does.
static const char *field_line(map_reading *m, const char *p)
{
    // A map of a few registers gains nothing by remembering its lines.
    if (memo.field_lines < memo_after) {
        memo.field_lines++;
        return quick_field(m, p);
    }
    uint32_t hash = 0;
    size_t span = line_span(p, &hash);
    const char *lf = p + span;
    size_t n = span - (span > 0 && lf[-1] == '\r' ? 1 : 0);
    const memo_line *l = remembered(p, n, hash);
    if (l == nullptr) {
        const char *stop = quick_field(m, p);
        if (stop != nullptr) {
            const register_map &map = *m->map;
            remember(p, n, hash, map.fields[map.field_count - 1],
                     m->field_keys[map.registers[map.count - 1].fields - 1]);
        }
        return stop;
    }
    m->block_met = 1;
    register_map *map = m->map;
    uint32_t fields = map->registers[map->count - 1].fields;
    if (fields == map_fields_max || (m->used & l->mask) != 0 ||
        l->field.count > map_values_max - map->value_count)
        return nullptr;
    for (uint32_t i = 0; i < fields; i++) {
        if (m->field_keys[i] == l->key)
            return nullptr;
    }
    map->value_count += l->field.count;
    add_field(m, l->field, l->mask, l->key);
    return lf;
}

// The complete reading of a line, in its words: whatever the line, it is
// read, or refused with what is wrong with it.

// A word of a line: [word, end).
struct word {
    const char *at;
    const char *end;
};

static size_t length_of(const word &w)
{
    return static_cast<size_t>(w.end - w.at);
}

// The next word of the line from *p, words being parted by blanks and
// tabs: returns 1 with it, or 0 at the line's end or its comment.
static int next_word(const char **p, word *w)
{
    const char *q = *p;
    while ((kind(*q) & text_blank) != 0)
        q++;
    w->at = q;
    while ((kind(*q) & (text_blank | text_stop)) == 0)
        q++;
    w->end = q;
    *p = q;
    return q != w->at;
}

static int is(const word &w, const char *text, size_t length)
{
    return length_of(w) == length && memcmp(w.at, text, length) == 0;
}

// Quoting a word of the file in a message: at most a line's worth.
#define WORD(w) static_cast<int>(length_of(w)), (w).at

// What is wrong with a name, or nullptr.
static const char *name_fault(const char *at, const char *end)
{
    if ((kind(*at) & text_first) == 0)
        return "a name begins with a letter or _";
    for (const char *p = at; p < end; p++) {
        if ((kind(*p) & text_name) == 0)
            return "a name holds only letters, digits and _";
    }
    if (end - at > static_cast<ptrdiff_t>(map_name_max))
        return "a name is at most 31 characters";
    if (!good_name(at, static_cast<size_t>(end - at)))
        return "the name reads as a hexadecimal number";
    return nullptr;
}

static const char *read_register_line(map_reading *m, const word &first, const char *p)
{
    register_map *map = m->map;
    text_error *error = m->error;
    uint32_t reg = 0;
    int fault = text_hex_number(first.at, first.end, 0xFFFFFFFFU, &reg);
    if (fault == number_negative || fault == number_too_big) {
        text_fault(error, m->number, "%s",
                   fault == number_negative ? "the register is negative"
                                            : "the register is above 0xFFFFFFFF");
        return nullptr;
    }
    word w{};
    if (!next_word(&p, &w)) {
        text_fault(error, m->number, "a register without its name");
        return nullptr;
    }
    const char *why = name_fault(w.at, w.end);
    if (why != nullptr) {
        text_fault(error, m->number, "\"%.*s\": %s", WORD(w), why);
        return nullptr;
    }
    if (map->count == map_registers_max) {
        text_fault(error, m->number, "more than %lu registers",
                   static_cast<unsigned long>(map_registers_max));
        return nullptr;
    }
    grow_index(map);
    uint32_t at_number = number_slot(*map, reg);
    if (map->index[at_number].number != 0) {
        text_fault(error, m->number, "register 0x%04lX is given twice",
                   static_cast<unsigned long>(reg));
        return nullptr;
    }
    word name = w;
    uint32_t hash = name_hash(name_key(name.at, length_of(name)));
    uint32_t at_name = name_slot(*map, name.at, length_of(name), hash);
    if (map->index[at_name].name != 0) {
        text_fault(error, m->number, "the register name %.*s is given twice", WORD(name));
        return nullptr;
    }
    uint8_t attributes = 0;
    while (next_word(&p, &w)) {
        if (is(w, "volatile", 8))
            attributes |= map_volatile;
        else if (is(w, "rclr", 4))
            attributes |= map_rclr;
        else if (is(w, "ro", 2))
            attributes |= map_ro;
        else {
            text_fault(error, m->number,
                       "\"%.*s\" is not an attribute of a register (volatile, rclr, ro)", WORD(w));
            return nullptr;
        }
    }
    add_register(m, reg, at_number, name.at, length_of(name), hash, at_name, attributes);
    return p;
}

// A bit number: one decimal digit, 0 to 7.
static int read_bit(const char **p, const char *end, uint8_t *bit)
{
    if (*p == end || **p < '0' || **p > '7')
        return 0;
    *bit = static_cast<uint8_t>(**p - '0');
    (*p)++;
    return 1;
}

// NAME[HIGH:LOW] or NAME[BIT], as one word; the name is [w.at, *open).
static int read_field_word(const word &w, map_field *f, const char **open, text_error *error,
                           uint32_t number)
{
    *open = static_cast<const char *>(memchr(w.at, '[', length_of(w)));
    const char *why = *open == w.at ? "a field without its name" : name_fault(w.at, *open);
    if (why != nullptr) {
        text_fault(error, number, "\"%.*s\": %s", WORD(w), why);
        return -1;
    }
    const char *p = *open + 1;
    int ok = read_bit(&p, w.end, &f->high);
    f->low = f->high;
    if (ok && p < w.end && *p == ':') {
        p++;
        ok = read_bit(&p, w.end, &f->low);
    }
    if (!ok || p + 1 != w.end || *p != ']' || f->high < f->low) {
        text_fault(
            error, number,
            "\"%.*s\": a field is NAME[BIT] or NAME[HIGH:LOW], bits 0 to 7, HIGH at least LOW",
            WORD(w));
        return -1;
    }
    return 0;
}

// VALUE=NAME, a value the field names; seen holds the values named so far.
static int read_value(register_map *map, map_field *f, const word &w, uint8_t (&seen)[32],
                      text_error *error, uint32_t number)
{
    const char *equals = static_cast<const char *>(memchr(w.at, '=', length_of(w)));
    uint32_t value = 0;
    uint32_t largest = map_field_mask(*f) >> f->low;
    int fault = text_hex_number(w.at, equals, largest, &value);
    if (fault == number_bad || fault == number_negative) {
        text_fault(error, number, "\"%.*s\": a value is a hexadecimal number", WORD(w));
        return -1;
    }
    const char *field = map_text(*map, f->name);
    if (fault == number_too_big) {
        text_fault(error, number, "\"%.*s\": the value does not fit field %s", WORD(w), field);
        return -1;
    }
    const char *name = equals + 1;
    auto length = static_cast<size_t>(w.end - name);
    const char *why = length == 0 ? "a value without its name" : name_fault(name, w.end);
    if (why != nullptr) {
        text_fault(error, number, "\"%.*s\": %s", WORD(w), why);
        return -1;
    }
    uint32_t other = 0;
    if ((seen[value / 8] & (1U << (value % 8))) != 0 ||
        map_value_named(*map, *f, name, length, &other)) {
        text_fault(error, number, "\"%.*s\": value %lX or its name is given twice in field %s",
                   WORD(w), static_cast<unsigned long>(value), field);
        return -1;
    }
    if (map->value_count == map_values_max) {
        text_fault(error, number, "more than %lu value names",
                   static_cast<unsigned long>(map_values_max));
        return -1;
    }
    seen[value / 8] = static_cast<uint8_t>(seen[value / 8] | (1U << (value % 8)));
    map->text[map->text_used++] = static_cast<char>(value);
    map->text[map->text_used++] = static_cast<char>(length);
    keep_name(map, name, length);
    map->value_count++;
    f->count++;
    return 0;
}

static const char *read_field_line(map_reading *m, const word &first, const char *p)
{
    register_map *map = m->map;
    text_error *error = m->error;
    uint32_t number = m->number;
    if (map->count == 0) {
        text_fault(error, number, "a field before any register");
        return nullptr;
    }
    const map_register &r = map->registers[map->count - 1];
    map_field f{};
    const char *open = nullptr;
    if (read_field_word(first, &f, &open, error, number) != 0)
        return nullptr;
    auto length = static_cast<size_t>(open - first.at);
    if (r.fields == map_fields_max) {
        text_fault(error, number, "more than %lu fields in register %s",
                   static_cast<unsigned long>(map_fields_max), map_text(*map, r.name));
        return nullptr;
    }
    const map_field *fields = map_fields(*map, r);
    for (uint32_t i = 0; i < r.fields; i++) {
        const char *other = map_text(*map, fields[i].name);
        if (same_name(other, first.at, length) && other[length] == '\0') {
            text_fault(error, number, "the field name %.*s is given twice in register %s",
                       static_cast<int>(length), first.at, map_text(*map, r.name));
            return nullptr;
        }
        if ((map_field_mask(fields[i]) & map_field_mask(f)) != 0) {
            text_fault(error, number, "field %.*s shares bits with field %s",
                       static_cast<int>(length), first.at, other);
            return nullptr;
        }
    }
    f.name = keep_name(map, first.at, length);
    f.values = map->text_used;
    uint8_t seen[32] = {};
    word w{};
    while (next_word(&p, &w)) {
        if (is(w, "volatile", 8))
            f.attributes |= map_volatile;
        else if (is(w, "w1c", 3))
            f.attributes |= map_w1c;
        else if (memchr(w.at, '=', length_of(w)) != nullptr) {
            if (read_value(map, &f, w, seen, error, number) != 0)
                return nullptr;
        } else {
            text_fault(error, number,
                       "\"%.*s\" is not an attribute of a field (volatile, w1c) nor VALUE=NAME",
                       WORD(w));
            return nullptr;
        }
    }
    add_field(m, f, map_field_mask(f), short_key(first.at, length));
    return p;
}

static const char *read_line_whole(map_reading *m, const char *p)
{
    word first{};
    next_word(&p, &first);
    uint32_t reg = 0;
    if (text_hex_number(first.at, first.end, 0xFFFFFFFFU, &reg) != number_bad)
        return read_register_line(m, first, p);
    if (memchr(first.at, '[', length_of(first)) != nullptr)
        return read_field_line(m, first, p);
    text_fault(m->error, m->number,
               "\"%.*s\" is neither a register (a hexadecimal number) nor a field "
               "(NAME[BIT] or NAME[HIGH:LOW])",
               WORD(first));
    return nullptr;
}

// Reads the lines of a run: returns 0, or -1 with what is wrong. A line
// that is too long is said to be so before anything else wrong with it.
static int read_run(map_reading *m, const char *p, const char *end)
{
    m->block = nullptr;
    while (p < end) {
        const char *line = p;
        m->line = line;
        uint32_t registers = m->map->count;
        if (++m->number > text_lines_max)
            return text_line_fault(m->number, 0, m->error);
        // A field's indent, 4 blanks at a time.
        while ((load8(p) & 0xFFFFFFFFU) == 0x20202020U)
            p += 4;
        while ((kind(*p) & text_blank) != 0)
            p++;
        unsigned k = kind(*p);
        const char *stop = p;
        if ((k & text_first) != 0)
            stop = field_line(m, p);
        else if (*p >= '0' && *p <= '9')
            stop = quick_register(m, p);
        if (stop == nullptr || (kind(*stop) & text_stop) == 0)
            stop = read_line_whole(m, p);
        int wrong = stop == nullptr;
        if (wrong || *stop == '#')
            stop = static_cast<const char *>(memchr(line, '\n', static_cast<size_t>(end - line)));
        else if (*stop == '\r')
            stop++;
        size_t length = static_cast<size_t>(stop - line);
        if (length > 0 && stop[-1] == '\r')
            length--;
        if (length > text_line_max)
            return text_line_fault(m->number, length, m->error);
        if (wrong)
            return -1;
        p = stop + 1;
        if (m->map->count != registers)
            p = after_register(m, p, end);
    }
    return 0;
}

int read_register_map(FILE *in, int fd, register_map *map, text_error *error)
{
    text_reader &reader = memo.reader;
    text_start(&reader, in, fd);
    map->count = 0;
    map->field_count = 0;
    map->value_count = 0;
    map->text_used = 0;
    map->slots = 0;
    memo.field_lines = 0;
    memo.lines = 0;
    memo.line_slots = 0;
    memo.text_used = 0;
    memo.layout_slots = 0;
    memo.layout_count = 0;
    memo.block_count = 0;
    memo.block_slots = 0;
    map_reading m{map, error, 0, 0, 0, {}, nullptr, nullptr, 0, 0, 0, 0};
    for (;;) {
        const char *begin = nullptr;
        const char *end = nullptr;
        if (text_next_run(&reader, &begin, &end)) {
            if (read_run(&m, begin, end) != 0)
                return -1;
            text_take_run(&reader, end, m.number);
            continue;
        }
        // A line that the block cuts off or that holds a CR, as the
        // lexical layer hands it out: the byte after it is a CR or an LF,
        // and an LF follows a CR there.
        text_line line{};
        int got = text_next_line(&reader, &line, error);
        if (got <= 0) {
            if (got < 0)
                return -1;
            break;
        }
        const char *lf = line.text + line.length;
        lf += *lf == '\r' ? 1 : 0;
        m.number = line.number - 1;
        if (read_run(&m, line.text, lf + 1) != 0)
            return -1;
    }
    if (map->count == 0) {
        text_fault(error, 0, "the map holds no register");
        return -1;
    }
    if (!m.shared)
        close_register(map, m.fields_hash);
    return 0;
}

int load_register_map(const char *file, register_map *map)
{
    text_error error{};
    map->file = file;
    int fd = text_open(file, &error);
    if (fd < 0) {
        text_report(file, error);
        return -1;
    }
    int read = read_register_map(nullptr, fd, map, &error);
    text_close(fd);
    if (read != 0)
        text_report(file, error);
    return read;
}
