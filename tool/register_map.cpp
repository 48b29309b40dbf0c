/*
 * Reads a register map text file into fixed storage and answers lookups by register number,
 * register name, field name and value name. Each line with a word is either a register line, which
 * begins with a hexadecimal number, or a field line, whose first word holds '['. A field line
 * belongs to the register read last before it. Registers stay in file order in registers, and two
 * open-addressed tables, by_number and by_name, hold each one's index plus one, with 0 for an
 * empty slot. The value names of all fields share one values array, and each field owns a run of
 * it that begins at first_value. Name lookups ignore ASCII case, and keywords do not.
 */
#include "register_map.h"

#include <cstring>

register_map fe_reg_map;
// given_register reads through this pointer; while it is nullptr, every lookup through it finds
// nothing.
const register_map *given_map;

static int lower(char c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// a is a stored name that ends in NUL, and b is a counted word that need not end in one. The
// length test comes first, so b is read only within length and a longer stored name never matches
// its own prefix: "CTRL" against "ctr" fails at once.
static int same_name(const char *a, const char *b, size_t length)
{
    if (strlen(a) != length)
        return 0;
    for (size_t i = 0; i < length; i++) {
        if (lower(a[i]) != lower(b[i]))
            return 0;
    }
    return 1;
}

static uint32_t number_slot(uint32_t reg)
{
    // The unsigned product wraps modulo 2^32 before the remainder. Register 1 gives 2654435761 %
    // 8192 = 6577.
    return (reg * 2654435761U) % map_slots;
}

static uint32_t name_slot(const char *name, size_t length)
{
    // The hash runs over lower() of each character, as same_name compares, so "Ctrl" and "CTRL"
    // probe from the same slot.
    uint32_t hash = 2166136261U;
    for (size_t i = 0; i < length; i++)
        hash = (hash ^ static_cast<uint32_t>(lower(name[i]))) * 16777619U;
    return hash % map_slots;
}

const map_register *map_register_at(const register_map &map, uint32_t reg)
{
    // Linear probing stops at the first empty slot. At most 4096 registers fill 8192 slots, so an
    // empty slot is always reached.
    for (uint32_t slot = number_slot(reg); map.by_number[slot] != 0;
         slot = (slot + 1) % map_slots) {
        const map_register &r = map.registers[map.by_number[slot] - 1];
        if (r.reg == reg)
            return &r;
    }
    return nullptr;
}

const map_register *given_register(uint32_t reg)
{
    // Without a map, every register is unknown.
    return given_map != nullptr ? map_register_at(*given_map, reg) : nullptr;
}

const map_register *map_register_named(const register_map &map, const char *name, size_t length)
{
    for (uint32_t slot = name_slot(name, length); map.by_name[slot] != 0;
         slot = (slot + 1) % map_slots) {
        const map_register &r = map.registers[map.by_name[slot] - 1];
        if (same_name(r.name, name, length))
            return &r;
    }
    return nullptr;
}

const map_field *map_field_named(const map_register &r, const char *name, size_t length)
{
    // A register has at most map_fields_max fields, so a linear scan is enough.
    for (uint32_t i = 0; i < r.fields; i++) {
        if (same_name(r.field[i].name, name, length))
            return &r.field[i];
    }
    return nullptr;
}

int map_value_named(const register_map &map, const map_field &f, const char *name, size_t length,
                    uint32_t *value)
{
    // The field's values are contiguous from first_value. *value is set only on a match and is
    // left as it was otherwise.
    for (uint32_t i = 0; i < f.values; i++) {
        const map_value &v = map.values[f.first_value + i];
        if (same_name(v.name, name, length)) {
            *value = v.value;
            return 1;
        }
    }
    return 0;
}

uint8_t map_field_mask(const map_field &f)
{
    // This sets bits low to high. For MODE[5:2]: (2<<5)-1 = 0x3F, ~((1<<2)-1) clears bits 0 and 1,
    // giving 0x3C. With high at most 7, the result fits in a byte.
    return static_cast<uint8_t>(((2U << f.high) - 1U) & ~((1U << f.low) - 1U));
}

// A name: a letter or _, then letters, digits and _, at most 31 of them,
// and not one that reads as a hexadecimal number (ADD, FACE, B), so that a
// word on the command line is a number or a name, never both.
static const char *name_fault(const char *word, const char *end)
{
    auto length = static_cast<size_t>(end - word);
    int letter_or_ =
        (*word >= 'a' && *word <= 'z') || (*word >= 'A' && *word <= 'Z') || *word == '_';
    if (!letter_or_)
        return "a name begins with a letter or _";
    // hex stays 1 only while every character is a hex digit. "FACE" is refused, and "FACE_" passes
    // because _ clears it.
    int hex = 1;
    for (const char *p = word; p < end; p++) {
        int ok = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
                 *p == '_';
        if (!ok)
            return "a name holds only letters, digits and _";
        if (!((*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F') || (*p >= '0' && *p <= '9')))
            hex = 0;
    }
    // The length is judged after the characters, so a bad character is reported first even in an
    // overlong word.
    if (length > map_name_max)
        return "a name is at most 31 characters";
    if (hex)
        return "the name reads as a hexadecimal number";
    return nullptr;
}

static void copy_name(char *to, const char *word, const char *end)
{
    // name_fault has already held the word to map_name_max characters, so the copy and its NUL fit
    // the name array.
    auto length = static_cast<size_t>(end - word);
    memcpy(to, word, length);
    to[length] = '\0';
}

static int word_is(const char *word, const char *end, const char *text)
{
    // Keywords match exactly and by case, unlike names: "Volatile" is not an attribute.
    return static_cast<size_t>(end - word) == strlen(text) && memcmp(word, text, strlen(text)) == 0;
}

// Quoting a word of the file in a message: at most a line's worth.
#define WORD(word, end) static_cast<int>((end) - (word)), (word)

static int read_register_line(register_map *map, const text_line &line, const char *word,
                              const char *p, text_error *error)
{
    const char *end = line.text + line.length;
    uint32_t reg = 0;
    // The caller knows only that the word is not number_bad. A negative or too-large register is
    // still reported here.
    int fault = text_hex_number(word, p, 0xFFFFFFFFU, &reg);
    if (fault == number_negative || fault == number_too_big) {
        text_fault(error, line.number, "%s",
                   fault == number_negative ? "the register is negative"
                                            : "the register is above 0xFFFFFFFF");
        return -1;
    }
    if (!text_next_word(&p, end, &word)) {
        text_fault(error, line.number, "a register without its name");
        return -1;
    }
    const char *why = name_fault(word, p);
    if (why != nullptr) {
        text_fault(error, line.number, "\"%.*s\": %s", WORD(word, p), why);
        return -1;
    }
    if (map->count == map_registers_max) {
        text_fault(error, line.number, "more than %lu registers",
                   static_cast<unsigned long>(map_registers_max));
        return -1;
    }
    if (map_register_at(*map, reg) != nullptr) {
        text_fault(error, line.number, "register 0x%04lX is given twice",
                   static_cast<unsigned long>(reg));
        return -1;
    }
    if (map_register_named(*map, word, static_cast<size_t>(p - word)) != nullptr) {
        text_fault(error, line.number, "the register name %.*s is given twice", WORD(word, p));
        return -1;
    }
    // The entry is zeroed so that attributes and fields start empty. Its slots and count are
    // committed only once every word of the line is accepted.
    map_register &r = map->registers[map->count];
    r = map_register{};
    r.reg = reg;
    copy_name(r.name, word, p);
    while (text_next_word(&p, end, &word)) {
        if (word_is(word, p, "volatile"))
            r.attributes |= map_volatile;
        else if (word_is(word, p, "rclr"))
            r.attributes |= map_rclr;
        else if (word_is(word, p, "ro"))
            r.attributes |= map_ro;
        else {
            text_fault(error, line.number,
                       "\"%.*s\" is not an attribute of a register (volatile, rclr, ro)",
                       WORD(word, p));
            return -1;
        }
    }
    // Duplicates were refused above, so this probe only looks for a free slot. Storing count+1, at
    // most 4096, keeps 0 free to mark an empty slot and fits uint16_t.
    uint32_t slot = number_slot(reg);
    while (map->by_number[slot] != 0)
        slot = (slot + 1) % map_slots;
    map->by_number[slot] = static_cast<uint16_t>(map->count + 1);
    // The stored copy is hashed. It has the word's length, so a later name lookup probes from this
    // same slot.
    slot = name_slot(r.name, strlen(r.name));
    while (map->by_name[slot] != 0)
        slot = (slot + 1) % map_slots;
    map->by_name[slot] = static_cast<uint16_t>(map->count + 1);
    map->count++;
    return 0;
}

// A bit number: one decimal digit, 0 to 7.
static int read_bit(const char **p, const char *end, uint8_t *bit)
{
    // One digit only: in "A[10]" the '0' is left unread, and the ']' check then fails.
    if (*p == end || **p < '0' || **p > '7')
        return 0;
    *bit = static_cast<uint8_t>(**p - '0');
    (*p)++;
    return 1;
}

// NAME[HIGH:LOW] or NAME[BIT], as one word.
static int read_field_word(const char *word, const char *end, map_field *f, text_error *error,
                           uint32_t number)
{
    // The caller passes only a word that holds '[', so open is never nullptr. The name is the text
    // before it.
    const char *open =
        static_cast<const char *>(memchr(word, '[', static_cast<size_t>(end - word)));
    const char *why = open == word ? "a field without its name" : name_fault(word, open);
    if (why != nullptr) {
        text_fault(error, number, "\"%.*s\": %s", WORD(word, end), why);
        return -1;
    }
    const char *p = open + 1;
    // With NAME[BIT], low equals high, so the field is one bit wide.
    int ok = read_bit(&p, end, &f->high);
    f->low = f->high;
    if (ok && p < end && *p == ':') {
        p++;
        ok = read_bit(&p, end, &f->low);
    }
    // ']' must be the word's last character. "MODE[5:2]" passes, while "MODE[2:5]" and
    // "MODE[5:2]x" are refused.
    if (!ok || p + 1 != end || *p != ']' || f->high < f->low) {
        text_fault(
            error, number,
            "\"%.*s\": a field is NAME[BIT] or NAME[HIGH:LOW], bits 0 to 7, HIGH at least LOW",
            WORD(word, end));
        return -1;
    }
    copy_name(f->name, word, open);
    return 0;
}

static int read_value(register_map *map, map_field *f, const char *word, const char *end,
                      text_error *error, uint32_t number)
{
    // The caller passes only a word that holds '=', so equals is never nullptr.
    const char *equals =
        static_cast<const char *>(memchr(word, '=', static_cast<size_t>(end - word)));
    uint32_t value = 0;
    // The value is read right-aligned to the field. For MODE[5:2], 0x3C >> 2 = 0xF, so 0x10 is too
    // big.
    uint32_t largest = map_field_mask(*f) >> f->low;
    int fault = text_hex_number(word, equals, largest, &value);
    if (fault == number_bad || fault == number_negative) {
        text_fault(error, number, "\"%.*s\": a value is a hexadecimal number", WORD(word, end));
        return -1;
    }
    if (fault == number_too_big) {
        text_fault(error, number, "\"%.*s\": the value does not fit field %s", WORD(word, end),
                   f->name);
        return -1;
    }
    const char *name = equals + 1;
    const char *why = name == end ? "a value without its name" : name_fault(name, end);
    if (why != nullptr) {
        text_fault(error, number, "\"%.*s\": %s", WORD(word, end), why);
        return -1;
    }
    for (uint32_t i = 0; i < f->values; i++) {
        const map_value &v = map->values[f->first_value + i];
        // A value number or name may appear once per field. Other fields may reuse both.
        if (v.value == value || same_name(v.name, name, static_cast<size_t>(end - name))) {
            text_fault(error, number, "\"%.*s\": value %lX or its name is given twice in field %s",
                       WORD(word, end), static_cast<unsigned long>(value), f->name);
            return -1;
        }
    }
    if (map->value_count == map_values_max) {
        text_fault(error, number, "more than %lu value names",
                   static_cast<unsigned long>(map_values_max));
        return -1;
    }
    // The value is stored as read, right-aligned at the field's low bit, not in place.
    map_value &v = map->values[map->value_count++];
    v.value = static_cast<uint8_t>(value);
    copy_name(v.name, name, end);
    // The values are appended to the shared array and counted in the local field. It joins the
    // register only at the end of read_field_line.
    f->values++;
    return 0;
}

static int read_field_line(register_map *map, const text_line &line, const char *word,
                           const char *p, text_error *error)
{
    const char *end = line.text + line.length;
    // A field belongs to the last register read, so one cannot come before any register.
    if (map->count == 0) {
        text_fault(error, line.number, "a field before any register");
        return -1;
    }
    map_register &r = map->registers[map->count - 1];
    map_field f{};
    if (read_field_word(word, p, &f, error, line.number) != 0)
        return -1;
    if (r.fields == map_fields_max) {
        text_fault(error, line.number, "more than %lu fields in register %s",
                   static_cast<unsigned long>(map_fields_max), r.name);
        return -1;
    }
    // Each earlier field is checked for its name and its bits. A[3:0] (0x0F) and B[4] (0x10) may
    // coexist, but B[3] (0x08) overlaps A.
    for (uint32_t i = 0; i < r.fields; i++) {
        const map_field &other = r.field[i];
        if (same_name(other.name, f.name, strlen(f.name))) {
            text_fault(error, line.number, "the field name %s is given twice in register %s",
                       f.name, r.name);
            return -1;
        }
        if ((map_field_mask(other) & map_field_mask(f)) != 0) {
            text_fault(error, line.number, "field %s shares bits with field %s", f.name,
                       other.name);
            return -1;
        }
    }
    // The values read next are appended from here, which keeps this field's run contiguous.
    f.first_value = map->value_count;
    while (text_next_word(&p, end, &word)) {
        if (word_is(word, p, "volatile"))
            f.attributes |= map_volatile;
        else if (word_is(word, p, "w1c"))
            f.attributes |= map_w1c;
        else if (memchr(word, '=', static_cast<size_t>(p - word)) != nullptr) {
            if (read_value(map, &f, word, p, error, line.number) != 0)
                return -1;
        } else {
            text_fault(error, line.number,
                       "\"%.*s\" is not an attribute of a field (volatile, w1c) nor VALUE=NAME",
                       WORD(word, p));
            return -1;
        }
    }
    // The field is copied in only after its whole line is accepted.
    r.field[r.fields++] = f;
    return 0;
}

int read_register_map(FILE *in, int fd, register_map *map, text_error *error)
{
    // Being static, the reader is shared by every call, and text_start is called on it each time
    // before any line is read.
    static text_reader reader;
    text_start(&reader, in, fd);
    // Counts and both tables are reset, since a nonzero slot would be taken for a register.
    map->count = 0;
    map->value_count = 0;
    memset(map->by_number, 0, sizeof map->by_number);
    memset(map->by_name, 0, sizeof map->by_name);
    text_line line{};
    int got = 0;
    while ((got = text_next_line(&reader, &line, error)) > 0) {
        const char *p = line.text;
        const char *word = nullptr;
        // A line without a word holds no register or field and is skipped.
        if (!text_next_word(&p, line.text + line.length, &word))
            continue;
        uint32_t reg = 0;
        // Any result except number_bad, even negative or too big, makes the line a register line,
        // so its range fault is reported as a register's.
        int fault = text_hex_number(word, p, 0xFFFFFFFFU, &reg);
        int status = 0;
        if (fault != number_bad)
            status = read_register_line(map, line, word, p, error);
        else if (memchr(word, '[', static_cast<size_t>(p - word)) != nullptr)
            status = read_field_line(map, line, word, p, error);
        else {
            text_fault(error, line.number,
                       "\"%.*s\" is neither a register (a hexadecimal number) nor a field "
                       "(NAME[BIT] or NAME[HIGH:LOW])",
                       WORD(word, p));
            status = -1;
        }
        if (status != 0)
            return -1;
    }
    // A negative result from text_next_line ends the read as a failure.
    if (got < 0)
        return -1;
    if (map->count == 0) {
        text_fault(error, 0, "the map holds no register");
        return -1;
    }
    return 0;
}

int load_register_map(const char *file, register_map *map)
{
    text_error error{};
    // Only the pointer is kept, so the caller's string must outlive the map's messages.
    map->file = file;
    int fd = text_open(file, &error);
    if (fd < 0) {
        text_report(file, error);
        return -1;
    }
    // With in nullptr, the map is read from fd.
    int read = read_register_map(nullptr, fd, map, &error);
    // The descriptor is closed whether the read succeeded or not.
    text_close(fd);
    if (read != 0)
        text_report(file, error);
    return read;
}
