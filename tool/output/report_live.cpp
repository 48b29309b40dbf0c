// A watch at a terminal: its table stays on the screen and is drawn again in
// place after each sweep that changed something, a cell that changed within
// the last 2 seconds in reverse video, one that changed earlier in bold;
// under it, the last changes and a status line. At its end the screen keeps
// the last table, and every change of the run and the summary follow as
// the text lines always were, so that the scrollback holds the record; so
// it does, a table never drawn again, once the terminal no longer fits it.
// Everything but a watch is reported as text: the table report_live, in
// report_text.cpp, is the text format's with this file's watch.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "output.h"
#include "report.h"
#include "report_live.h"
#include "stream.h"
#include "sweep_table.h"

namespace
{

// The changes of a run that the end prints again; past this many, the
// watch goes on in plain lines.
const uint32_t kept_max = 65536;
const int shown_changes = 10;
const uint64_t recent_ms = 2000;

struct change_record {
    uint32_t reg;
    uint8_t old;
    uint8_t now;
    uint64_t ms;
};

struct live_state {
    const sweep *table; // nullptr: plain lines
    int highlight;      // NO_COLOR unset
    int drawn;          // lines of the last drawing, the cursor under them
    uint32_t sweeps;
    uint32_t changes;
    uint64_t now;                 // ms since the watch began, at the last sweep
    uint64_t drawn_at;            // when it was drawn last
    std::vector<uint8_t> changed; // a register of the table changed in this watch
    std::vector<uint64_t> changed_at;
    std::vector<change_record> record;
};

live_state live;

void put_cell(char *line, int *length, const char *text, int size)
{
    for (int i = 0; i < size; i++)
        line[(*length)++] = text[i];
}

// A row of the table, its cells highlighted: 16 cells of up to 8 bytes of
// highlight each beside the row's own text.
const int live_row_size = sweep_row_size + 16 * 8;

int highlighted_row(const sweep &s, uint32_t row_first, char *line)
{
    if (!live.highlight)
        return sweep_row(s, row_first, line);
    char plain[sweep_row_size];
    int plain_length = sweep_row(s, row_first, plain);
    // The label, then each cell: a blank, then its two characters.
    uint32_t row_start = row_first & ~0xFU;
    int label = 0;
    while (plain[label] != ':')
        label++;
    label++;
    int length = 0;
    put_cell(line, &length, plain, label);
    for (int at = label; at < plain_length; at += 3) {
        uint32_t reg = row_start + static_cast<uint32_t>((at - label) / 3);
        line[length++] = ' ';
        const char *on = nullptr;
        if (reg >= s.first && reg <= s.last && live.changed[reg - s.first]) {
            on = live.now - live.changed_at[reg - s.first] < recent_ms ? "\033[7m" : "\033[1m";
            put_cell(line, &length, on, 4);
        }
        put_cell(line, &length, plain + at + 1, 2);
        if (on != nullptr)
            put_cell(line, &length, "\033[0m", 4);
    }
    return length;
}

// The lines of the drawing: the table, a blank line, the last changes and
// the status line, each erasing what was on its line before.
void draw()
{
    const sweep &s = *live.table;
    if (live.drawn > 0)
        output("\033[%dA\r", live.drawn);
    int lines = 0;
    char line[live_row_size];
    int length = sweep_heading(s, line);
    output("%.*s\033[K\n", length, line);
    lines++;
    for (uint64_t row = s.first; row <= s.last; row = (row | 0xFU) + 1) {
        length = highlighted_row(s, static_cast<uint32_t>(row), line);
        output("%.*s\033[K\n", length, line);
        lines++;
    }
    output("\033[K\n");
    lines++;
    size_t from = live.record.size() > shown_changes ? live.record.size() - shown_changes : 0;
    for (size_t i = from; i < live.record.size(); i++) {
        const change_record &c = live.record[i];
        print_change_line(c.reg, c.old, c.now, c.ms, "\033[K\n");
        lines++;
    }
    output("Sweeps %lu  Changes %lu  Time %lu.%lu s  (Ctrl-C ends the watch)\033[K\n",
           static_cast<unsigned long>(live.sweeps), static_cast<unsigned long>(live.changes),
           static_cast<unsigned long>(live.now / 1000U),
           static_cast<unsigned long>(live.now % 1000U / 100U));
    lines++;
    live.drawn = lines;
    live.drawn_at = live.now;
    output_flush();
}

// Whether the drawing, at its tallest, fits the terminal, so that it can
// always be reached to be drawn again.
int fits(const sweep &s)
{
    int lines = 0;
    int columns = 0;
    stream_terminal_size(1, &lines, &columns);
    uint64_t rows = ((s.last | 0xFU) - (s.first & ~0xFU) + 1) / 16;
    return columns >= 72 && rows + 1 + 1 + shown_changes + 1 < static_cast<uint64_t>(lines);
}

// The changes kept so far, as the text lines print them, and from then
// on plain lines.
void go_plain(const report_format &plain)
{
    for (const change_record &c : live.record)
        plain.change(c.reg, c.old, c.now, c.ms);
    live.record.clear();
    live.table = nullptr;
}

// Drawn again only while it fits: a terminal made smaller since may have
// scrolled the drawing's top off the screen or wrapped its lines, where
// moving up no longer reaches its first line and a drawing would leave
// pieces of tables behind. The last drawing stays as the terminal keeps
// it, whole, and the watch goes on in plain lines.
void redraw(const report_format &plain)
{
    if (fits(*live.table))
        draw();
    else
        go_plain(plain);
}

} // namespace

void live_watch_start(const report_format &plain, const sweep &s)
{
    live.table = nullptr;
    if (!fits(s)) {
        plain.watch_start(s);
        return;
    }
    live.table = &s;
    const char *no_color = getenv("NO_COLOR");
    live.highlight = no_color == nullptr;
    live.drawn = 0;
    live.record.clear();
    live.sweeps = 1;
    live.changes = 0;
    live.now = 0;
    live.changed.assign(size_t{s.last - s.first} + 1, 0);
    live.changed_at.assign(size_t{s.last - s.first} + 1, 0);
    output("\n");
    draw();
}

void live_change(const report_format &plain, uint32_t reg, uint8_t old, uint8_t now, uint64_t ms)
{
    if (live.table != nullptr && live.record.size() == kept_max)
        go_plain(plain);
    if (live.table == nullptr) {
        plain.change(reg, old, now, ms);
        return;
    }
    uint32_t i = reg - live.table->first;
    live.changed[i] = 1;
    live.changed_at[i] = ms;
    live.record.push_back(change_record{reg, old, now, ms});
}

void live_swept(const report_format &plain, uint32_t sweeps, uint32_t changes, uint64_t ms)
{
    if (live.table == nullptr)
        return;
    int changed = changes != live.changes;
    live.sweeps = sweeps;
    live.changes = changes;
    live.now = ms;
    // Drawn again for a change, and once a second for the status line and
    // the cells that are no longer recent.
    if (changed || ms - live.drawn_at >= 1000)
        redraw(plain);
}

void live_watched(const report_format &plain, uint32_t registers, uint32_t sweeps, uint32_t changes)
{
    if (live.table != nullptr) {
        live.sweeps = sweeps;
        live.changes = changes;
        redraw(plain);
        if (live.table != nullptr)
            go_plain(plain);
    }
    plain.watched(registers, sweeps, changes);
}
