#include "sweep_table.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include <string>

#include "map_index.h"
#include "output.h"

// Hex digits of a row label: four, or as many as the last row's needs, so
// that every label of a table is as wide.
static int label_digits(uint32_t last_row)
{
    int digits = 4;
    while (digits < 8 && (last_row >> (4 * digits)) != 0)
        digits++;
    return digits;
}

// Appends to a line of at most sweep_row_size bytes, as printf formats.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
static void
put(char *line, int *length, const char *format, ...) // NOLINT(cert-dcl50-cpp)
{
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line + *length, static_cast<size_t>(sweep_row_size - *length), format, args);
    va_end(args);
    if (n > 0)
        *length += n;
}

// "0x", the digits and ":" above the labels; a column's digit above the
// last digit of its cells.
int sweep_heading(const sweep &s, char *line)
{
    int digits = label_digits(s.last & ~0xFU);
    int length = 0;
    put(line, &length, "%*s", digits + 3, "");
    for (unsigned column = 0; column < 16; column++)
        put(line, &length, "  %X", column);
    return length;
}

// A row: "0x" and the label's digits, a colon, then a cell of three
// characters for each of its registers.
int sweep_row(const sweep &s, uint32_t row_first, char *row)
{
    int digits = label_digits(s.last & ~0xFU);
    uint32_t row_start = row_first & ~0xFU;
    int length = 0;
    put(row, &length, "0x%0*lX:", digits, static_cast<unsigned long>(row_start));
    uint32_t from = row_first > s.first ? row_first : s.first;
    put(row, &length, "%*s", static_cast<int>(3 * (from - row_start)), "");
    // 64 bits, so that a row ends after register 0xFFFFFFFF.
    uint64_t last =
        (static_cast<uint64_t>(row_start) | 0xFU) < s.last ? (row_start | 0xFU) : s.last;
    for (uint64_t reg = from; reg <= last; reg++) {
        uint32_t i = static_cast<uint32_t>(reg) - s.first;
        if (s.cell[i] == cell_read)
            put(row, &length, " %02X", static_cast<unsigned>(s.data[i]));
        else
            put(row, &length, " %s", s.cell[i] == cell_failed ? "XX" : "--");
    }
    return length;
}

void sweep_print(const sweep &s)
{
    // Each line is put together here and printed whole: a dump is meant to
    // cost about what one read costs.
    char line[sweep_row_size];
    int length = sweep_heading(s, line);
    output("\n");
    output("%.*s\n", length, line);
    for (uint64_t row = s.first; row <= s.last; row = (row | 0xFU) + 1) {
        length = sweep_row(s, static_cast<uint32_t>(row), line);
        output("%.*s\n", length, line);
    }
}

void channel_cell(const channel_sweep &c, uint32_t reg, char cell[3])
{
    cell[0] = '-';
    cell[1] = '-';
    cell[2] = '\0';
    if (!c.opened || c.s.empty || reg < c.s.first || reg > c.s.last)
        return;
    uint32_t i = reg - c.s.first;
    if (c.s.cell[i] == cell_failed) {
        cell[0] = 'X';
        cell[1] = 'X';
    } else if (c.s.cell[i] == cell_read) {
        snprintf(cell, 3, "%02X", static_cast<unsigned>(c.s.data[i]));
    }
}

void channel_diff_print(const channel_diff &d, const register_map *map)
{
    const std::vector<channel_sweep> &sweeps = *d.sweeps;
    int digits = label_digits(d.last);
    // Each column as wide as its label, and at least as its two digits.
    std::vector<std::string> labels(sweeps.size());
    std::transform(sweeps.begin(), sweeps.end(), labels.begin(), [](const channel_sweep &c) {
        return std::to_string(c.channel.span) + "/" + std::to_string(c.channel.chan);
    });
    output("%*s", digits + 3, "");
    for (const std::string &label : labels)
        output(" %2s", label.c_str());
    output("\n");
    for (uint32_t reg : d.differ) {
        output("0x%0*lX:", digits, static_cast<unsigned long>(reg));
        for (size_t i = 0; i < sweeps.size(); i++) {
            char cell[3];
            channel_cell(sweeps[i], reg, cell);
            output(" %*s", static_cast<int>(labels[i].size() < 2 ? 2 : labels[i].size()), cell);
        }
        const map_register *r = map_register_of(map, reg);
        if (r != nullptr)
            output(" %s", map_text(*map, r->name));
        output("\n");
    }
}
