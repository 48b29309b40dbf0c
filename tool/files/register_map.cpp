// The reader of register maps: a map's lines, each read whole, in words,
// and either kept or refused with what is wrong with it. What it keeps is
// indexed as it goes (map_index.cpp), so that a register or a name given
// twice is known at once.
#include "register_map.h"

#include <algorithm>
#include <cstring>

#include "map_index.h"
#include "numbers.h"

static unsigned kind(char c)
{
    return text_kind(c);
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

// What reading a map keeps besides the map: the number of the line being
// read, how much of the map's text is used, and of the last register's
// fields the keys of their names (name_key) and their bits, to tell a name
// or a bit given twice at once.
struct map_reading {
    register_map *map;
    text_error *error;
    uint32_t number;
    uint32_t used;
    uint32_t field_key[map_fields_max];
    uint8_t field_mask[map_fields_max];
};

// The most text a map keeps: every name of the largest map, each with its
// NUL, and each value's record two bytes more.
const size_t map_text_max = (size_t{map_registers_max} + map_all_fields_max) * (map_name_max + 1) +
                            size_t{map_values_max} * (map_name_max + 3);

// Makes room in the map's text for what a line of length bytes keeps, which
// is never more than the line: a name and its NUL take no more than its
// word, and a value's record (the value, the name's length, the name and a
// NUL) no more than its word and the blank before it. The text grows by
// doubling, and is cut to what it holds once the map is read.
static void make_room(map_reading *m, size_t length)
{
    std::vector<char> &text = m->map->text;
    if (text.size() - m->used <= length)
        text.resize(std::max(2 * text.size(), m->used + length + 1));
}

// A key of a name of length bytes, the same in any case, that tells most
// different names apart at once: its length, and its first and last
// characters (of a name's characters, only letters lack the 0x20 bit in one
// case).
static uint32_t name_key(const char *at, size_t length)
{
    return static_cast<uint32_t>(length) << 16 | (static_cast<unsigned char>(at[0]) | 0x20U) << 8 |
           (static_cast<unsigned char>(at[length - 1]) | 0x20U);
}

// Copies a name into the map's text, with a NUL; returns where it lies
// there.
static uint32_t keep_name(map_reading *m, const char *at, size_t length)
{
    uint32_t kept = m->used;
    char *out = m->map->text.data() + kept;
    memcpy(out, at, length);
    out[length] = '\0';
    m->used += static_cast<uint32_t>(length) + 1;
    return kept;
}

// Adds a register, which goes in the index's slots at_number and at_name.
static void add_register(map_reading *m, uint32_t reg, uint32_t at_number, const char *name,
                         size_t length, uint32_t hash, uint32_t at_name, uint8_t attributes,
                         uint8_t reset)
{
    register_map *map = m->map;
    map->registers.push_back(map_register{reg, keep_name(m, name, length), hash,
                                          static_cast<uint16_t>(map->fields.size()), attributes, 0,
                                          reset});
    auto entry = static_cast<uint16_t>(++map->count);
    map->index[at_number].number = entry;
    map->index[at_name].name = entry;
}

// A word of a line, [at, end), and what a name in it needs: where the run
// of letters, digits and _ that it begins with ends (at, when it begins
// with another byte), and what all that run's bytes are (text_kinds'
// bits, and-ed). A map's words are mostly names, or a name and [ or =:
// each byte is looked at once.
struct word {
    const char *at;
    const char *run;
    const char *end;
    unsigned kinds;
};

// The run of letters, digits and _ from at: returns where it ends, with
// what all its bytes are in *kinds.
static const char *name_run(const char *at, unsigned *kinds)
{
    unsigned all = text_name | text_first | text_hex;
    unsigned k = 0;
    while (((k = kind(*at)) & text_name) != 0) {
        all &= k;
        at++;
    }
    *kinds = all;
    return at;
}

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
    q = name_run(q, &w->kinds);
    w->run = q;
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

// A register's byte after a reset: exactly two hexadecimal digits.
static int reset_value(const char *at, const char *end, uint8_t *value)
{
    if (end - at != 2 || text_digit(at[0]) >= 16 || text_digit(at[1]) >= 16)
        return 0;
    *value = static_cast<uint8_t>(text_digit(at[0]) << 4 | text_digit(at[1]));
    return 1;
}

// Quoting a word of the file in a message: at most a line's worth.
#define WORD(w) static_cast<int>(length_of(w)), (w).at

// What is wrong with the name [at, end) of one character or more, whose
// run of letters, digits and _ ends at run with kinds (name_run), or
// nullptr: a name is a letter or _ first, then letters, digits and _, at
// most 31 characters, and not one that reads as a hexadecimal number (ADD,
// FACE).
static const char *run_fault(const char *at, const char *run, const char *end, unsigned kinds)
{
    if ((kind(*at) & text_first) == 0)
        return "a name begins with a letter or _";
    if (run < end)
        return "a name holds only letters, digits and _";
    if (end - at > static_cast<ptrdiff_t>(map_name_max))
        return "a name is at most 31 characters";
    if ((kinds & text_hex) != 0)
        return "the name reads as a hexadecimal number";
    return nullptr;
}

static const char *name_fault(const char *at, const char *end)
{
    unsigned kinds = 0;
    const char *run = name_run(at, &kinds);
    return run_fault(at, run, end, kinds);
}

// A register's line, its number read as fault and reg, its other words
// from p.
static const char *read_register_line(map_reading *m, int fault, uint32_t reg, const char *p)
{
    register_map *map = m->map;
    text_error *error = m->error;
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
    const char *why = run_fault(w.at, w.run, w.end, w.kinds);
    if (why != nullptr) {
        text_fault(error, m->number, "\"%.*s\": %s", WORD(w), why);
        return nullptr;
    }
    if (map->count == map_registers_max) {
        text_fault(error, m->number, "more than %lu registers",
                   static_cast<unsigned long>(map_registers_max));
        return nullptr;
    }
    map_grow_index(map);
    uint32_t at_number = map_number_slot(*map, reg);
    if (map->index[at_number].number != 0) {
        text_fault(error, m->number, "register 0x%04lX is given twice",
                   static_cast<unsigned long>(reg));
        return nullptr;
    }
    word name = w;
    uint32_t hash = map_name_hash(name.at, length_of(name));
    uint32_t at_name = map_name_slot(*map, name.at, length_of(name), hash);
    if (map->index[at_name].name != 0) {
        text_fault(error, m->number, "the register name %.*s is given twice", WORD(name));
        return nullptr;
    }
    uint8_t attributes = 0;
    uint8_t reset = 0;
    while (next_word(&p, &w)) {
        if (is(w, "volatile", 8))
            attributes |= map_volatile;
        else if (is(w, "rclr", 4))
            attributes |= map_rclr;
        else if (is(w, "ro", 2))
            attributes |= map_ro;
        else if (length_of(w) >= 6 && memcmp(w.at, "reset=", 6) == 0) {
            if ((attributes & map_reset) != 0) {
                text_fault(error, m->number, "a register has one reset value: \"%.*s\" is a second",
                           WORD(w));
                return nullptr;
            }
            if (!reset_value(w.at + 6, w.end, &reset)) {
                text_fault(error, m->number,
                           "\"%.*s\" is not a reset value: reset= and two hexadecimal digits",
                           WORD(w));
                return nullptr;
            }
            attributes |= map_reset;
        } else {
            text_fault(error, m->number,
                       "\"%.*s\" is not an attribute of a register (volatile, rclr, ro, reset=XX)",
                       WORD(w));
            return nullptr;
        }
    }
    add_register(m, reg, at_number, name.at, length_of(name), hash, at_name, attributes, reset);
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

// NAME[HIGH:LOW] or NAME[BIT], as one word; the name is [w.at, open).
static int read_field_word(const word &w, map_field *f, const char *open, text_error *error,
                           uint32_t number)
{
    const char *why =
        open == w.at ? "a field without its name" : run_fault(w.at, w.run, open, w.kinds);
    if (why != nullptr) {
        text_fault(error, number, "\"%.*s\": %s", WORD(w), why);
        return -1;
    }
    const char *p = open + 1;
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

// VALUE=NAME, a value the field names, its first = at equals; seen holds
// the values named so far.
static int read_value(map_reading *m, map_field *f, const word &w, const char *equals,
                      uint8_t (&seen)[32])
{
    register_map *map = m->map;
    text_error *error = m->error;
    uint32_t number = m->number;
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
        (f->count != 0 && map_value_named(*map, *f, name, length, &other))) {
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
    char *record = map->text.data() + m->used;
    record[0] = static_cast<char>(value);
    record[1] = static_cast<char>(length);
    m->used += 2;
    keep_name(m, name, length);
    map->value_count++;
    f->count++;
    return 0;
}

// A field's line: its first word, whose first [ is at open, and its other
// words from p.
static const char *read_field_line(map_reading *m, const word &first, const char *open,
                                   const char *p)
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
    if (read_field_word(first, &f, open, error, number) != 0)
        return nullptr;
    auto length = static_cast<size_t>(open - first.at);
    if (r.fields == map_fields_max) {
        text_fault(error, number, "more than %lu fields in register %s",
                   static_cast<unsigned long>(map_fields_max), map_text(*map, r.name));
        return nullptr;
    }
    const map_field *fields = map_fields(*map, r);
    uint8_t mask = map_field_mask(f);
    uint32_t key = name_key(first.at, length);
    for (uint32_t i = 0; i < r.fields; i++) {
        const char *other = map_text(*map, fields[i].name);
        if (m->field_key[i] == key && map_same_name(other, first.at, length)) {
            text_fault(error, number, "the field name %.*s is given twice in register %s",
                       static_cast<int>(length), first.at, map_text(*map, r.name));
            return nullptr;
        }
        if ((m->field_mask[i] & mask) != 0) {
            text_fault(error, number, "field %.*s shares bits with field %s",
                       static_cast<int>(length), first.at, other);
            return nullptr;
        }
    }
    m->field_key[r.fields] = key;
    m->field_mask[r.fields] = mask;
    f.name = keep_name(m, first.at, length);
    f.values = m->used;
    uint8_t seen[32] = {};
    word w{};
    const char *equals = nullptr;
    while (next_word(&p, &w)) {
        if (is(w, "volatile", 8))
            f.attributes |= map_volatile;
        else if (is(w, "w1c", 3))
            f.attributes |= map_w1c;
        else if ((equals = *w.run == '=' ? w.run
                                         : static_cast<const char *>(
                                               memchr(w.at, '=', length_of(w)))) != nullptr) {
            if (read_value(m, &f, w, equals, seen) != 0)
                return nullptr;
        } else {
            text_fault(error, number,
                       "\"%.*s\" is not an attribute of a field (volatile, w1c) nor VALUE=NAME",
                       WORD(w));
            return nullptr;
        }
    }
    map->fields.push_back(f);
    map->registers[map->count - 1].fields++;
    return p;
}

// Reads a line whose first word is first, and the rest from p: returns
// where its words end, or nullptr with what is wrong.
static const char *read_line(map_reading *m, const word &first, const char *p)
{
    // A number holds no [: most field lines are known at their name's end.
    if (*first.run == '[')
        return read_field_line(m, first, first.run, p);
    uint32_t reg = 0;
    int fault = text_hex_number(first.at, first.end, 0xFFFFFFFFU, &reg);
    if (fault != number_bad)
        return read_register_line(m, fault, reg, p);
    const auto *open = static_cast<const char *>(memchr(first.at, '[', length_of(first)));
    if (open != nullptr)
        return read_field_line(m, first, open, p);
    text_fault(m->error, m->number,
               "\"%.*s\" is neither a register (a hexadecimal number) nor a field "
               "(NAME[BIT] or NAME[HIGH:LOW])",
               WORD(first));
    return nullptr;
}

int read_register_map(FILE *in, int fd, register_map *map, text_error *error)
{
    map->count = 0;
    map->value_count = 0;
    map->registers.clear();
    map->index.clear();
    map->fields.clear();
    map->text.clear();
    // Lines are read in place, from the reader's block: the byte after a
    // line is a CR or an LF, where its words end.
    text_reader reader;
    text_start(&reader, in, fd);
    // A map's text is never longer than its file, nor than the names of
    // the largest map: room for it at once, where the file's size is
    // known, and for its registers and fields as the shortest lines would
    // give them. (A file of a gigabyte whose first line is wrong is refused
    // at once, having taken no more.)
    long long size = fd >= 0 ? text_size(fd) : -1;
    if (size > 0) {
        auto bytes = static_cast<size_t>(size);
        map->text.resize(std::min(bytes, map_text_max) + 1);
        map->registers.reserve(std::min<size_t>(bytes / 8 + 1, map_registers_max));
        map->fields.reserve(
            std::min<size_t>(bytes / 8 + 1, size_t{map_registers_max} * map_fields_max));
    }
    map_reading m{map, error, 0, 0, {}, {}};
    text_line line{};
    int got = 0;
    while ((got = text_next_line(&reader, &line, error)) > 0) {
        m.number = line.number;
        make_room(&m, line.length);
        const char *p = line.text;
        word first{};
        if (next_word(&p, &first) && read_line(&m, first, p) == nullptr)
            return -1;
    }
    if (got < 0)
        return -1;
    if (map->count == 0) {
        text_fault(error, 0, "the map holds no register");
        return -1;
    }
    map->text.resize(m.used);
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
