// A sweep: registers first to last read in ascending order within one open
// (ops' sweep_read), and printed as the dump's table. Dump and watch share
// it.
#ifndef SWEEP_TABLE_H
#define SWEEP_TABLE_H

#include <cstdint>
#include <vector>

#include "step.h"

// What a sweep found of one register.
enum { cell_read, cell_failed, cell_not_read };

struct sweep {
    uint32_t first;
    uint32_t last;
    int empty;                 // cut before its first register
    std::vector<uint8_t> data; // of each register of the range, from first
    std::vector<uint8_t> cell;
    std::vector<int32_t> status; // of a read that failed
};

// Prints the sweep as a table, 16 registers to a row: the byte, XX for a
// read that failed, -- for a register not read.
void sweep_print(const sweep &s);

// The table's lines, as sweep_print prints them: its heading, and the
// row of registers from row_first (a multiple of 16, or the sweep's
// first) into row, whose length it returns.
const int sweep_row_size = 2 + 8 + 1 + 16 * 3 + 1;
int sweep_heading(const sweep &s, char *line);
int sweep_row(const sweep &s, uint32_t row_first, char *row);

// What a diff read of one channel: its sweep, when the channel opened.
struct channel_sweep {
    channel_id channel;
    int opened;
    sweep s;
};

// What a diff found across channels: the registers first to last of each
// channel in sweeps, and those of them whose bytes differ, in order.
struct channel_diff {
    uint32_t first;
    uint32_t last;
    const std::vector<channel_sweep> *sweeps;
    std::vector<uint32_t> differ;
};

// A channel's cell of a diff's row at reg: the byte read, as two hex
// digits, XX for a read that failed, -- for a register not read or a
// channel not opened.
void channel_cell(const channel_sweep &c, uint32_t reg, char cell[3]);

// Prints the rows of a diff's table, under a heading of one column label
// S/C for each channel: "0x%04X:", each channel's cell, columns right-aligned
// and a space apart at least, then the register's name where the map
// (nullptr for none) gives one.
struct register_map;
void channel_diff_print(const channel_diff &d, const register_map *map);

#endif
