#include "decode.h"

#include <cstdio>
#include <cstring>

#include "escape.h"
#include "map_index.h"
#include "map_rules.h"
#include "output.h"
#include "text_lines.h"

// A field's value: its name when the map names it, else upper-case
// hexadecimal without 0x.
static const char *field_value(const register_map &map, const map_field &f, uint8_t byte,
                               char *digits, size_t size)
{
    auto value = static_cast<uint8_t>((byte & map_field_mask(f)) >> f.low);
    const char *name = map_value_name(map, f, value);
    if (name != nullptr)
        return name;
    snprintf(digits, size, "%X", static_cast<unsigned>(value));
    return digits;
}

void print_fields(const register_map *map, uint32_t reg, uint8_t byte)
{
    const map_register *r = map_register_of(map, reg);
    if (r == nullptr || r->fields == 0)
        return;
    const map_field *fields = map_fields(*map, *r);
    // In pieces rather than through a format: a read with a map prints
    // this line at each run.
    output_text("FE FIELDS Reg=");
    output_text(map_text(*map, r->name));
    for (uint32_t i = 0; i < r->fields; i++) {
        char digits[4];
        output_text(" ");
        output_text(map_text(*map, fields[i].name));
        output_text("=");
        output_text(field_value(*map, fields[i], byte, digits, sizeof digits));
    }
    output_text("\n");
}

void print_field_diff(const register_map *map, uint32_t reg, uint8_t file, uint8_t card,
                      uint8_t bits)
{
    const map_register *r = map_register_of(map, reg);
    int named = 0;
    for (uint32_t i = 0; r != nullptr && i < r->fields; i++) {
        const map_field &f = map_fields(*map, *r)[i];
        // A field that the bits compared do not cover whole has no value
        // that the line gives.
        if ((map_field_mask(f) & ~bits) != 0 || ((file ^ card) & map_field_mask(f)) == 0)
            continue;
        // The line only when a field has changed: bits outside every field
        // name none.
        if (!named++)
            output("FE FIELDS Reg=%s", map_text(*map, r->name));
        char was[4];
        char is[4];
        output(" %s=%s->%s", map_text(*map, f.name), field_value(*map, f, file, was, sizeof was),
               field_value(*map, f, card, is, sizeof is));
    }
    if (named)
        output("\n");
}

void print_not_read(const register_map *map, uint32_t reg)
{
    output("# 0x%04X %s not read: rclr\n", static_cast<unsigned>(reg),
           map_text(*map, map_register_of(map, reg)->name));
}

// Appends to line, of length *length, what the map says of byte as a
// set's comment: the register's name and its fields under mask, as many as
// keep the line one that the set reader takes (a field that the mask does
// not cover whole, whose value the line does not give, is left out).
static void put_decoded(const register_map &map, const map_register &r, uint8_t byte, uint8_t mask,
                        char *line, int *length)
{
    *length += snprintf(line + *length, text_line_max + 1 - static_cast<size_t>(*length), "%s",
                        map_text(map, r.name));
    const map_field *fields = map_fields(map, r);
    for (uint32_t i = 0; i<r.fields && * length> 0; i++) {
        if ((map_field_mask(fields[i]) & ~mask) != 0)
            continue;
        char digits[4];
        const char *value = field_value(map, fields[i], byte, digits, sizeof digits);
        size_t more = 2 + strlen(map_text(map, fields[i].name)) + strlen(value);
        if (static_cast<size_t>(*length) + more > text_line_max)
            break;
        *length += snprintf(line + *length, text_line_max + 1 - static_cast<size_t>(*length),
                            " %s=%s", map_text(map, fields[i].name), value);
    }
}

void print_set_line(const register_map *map, uint32_t reg, uint8_t byte, uint8_t mask,
                    int show_reset)
{
    // The mask as the line had it: without it, bits that do not matter
    // would read as required, and load as whole bytes.
    char line[text_line_max + 1];
    int length = snprintf(line, sizeof line, "0x%04X 0x%02X", static_cast<unsigned>(reg),
                          static_cast<unsigned>(byte));
    if (mask != 0xFF)
        length += snprintf(line + length, sizeof line - static_cast<size_t>(length), " 0x%02X",
                           static_cast<unsigned>(mask));
    const map_register *r = map_register_of(map, reg);
    if (r != nullptr) {
        length += snprintf(line + length, sizeof line - static_cast<size_t>(length), " # ");
        put_decoded(*map, *r, byte, mask, line, &length);
        if (show_reset && (r->attributes & map_reset) != 0 &&
            static_cast<size_t>(length) + 9 <= text_line_max)
            length += snprintf(line + length, sizeof line - static_cast<size_t>(length),
                               " reset=%02X", static_cast<unsigned>(r->reset));
    }
    output("%s\n", line);
}

void print_reset_set(const register_map &map)
{
    output("# feregtool %s reset values of ", FEREGTOOL_VERSION);
    output_text(escaped(map.file, escape_mode::terminal).c_str());
    output("\n");
    for (const reset_line &l : reset_lines(map)) {
        const map_register &r = *map_register_of(&map, l.reg);
        if (l.left_out != nullptr) {
            output("# 0x%04X %s %s\n", static_cast<unsigned>(l.reg), map_text(map, r.name),
                   l.left_out);
            continue;
        }
        // The register named, and its reset value decoded, on a line of
        // its own: the set's line is what compare and load read.
        char line[text_line_max + 1];
        int length = snprintf(line, sizeof line, "# ");
        put_decoded(map, r, l.value, l.mask, line, &length);
        output("%s\n0x%04X 0x%02X", line, static_cast<unsigned>(l.reg),
               static_cast<unsigned>(l.value));
        if (l.mask != 0xFF)
            output(" 0x%02X", static_cast<unsigned>(l.mask));
        output("\n");
    }
}
