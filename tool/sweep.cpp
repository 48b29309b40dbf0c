#include "sweep.h"

#include "disturb.h"
#include "fe_reg.h"
#include "output.h"
#include "velkaro.h"

int32_t sweep_read(sweep *s)
{
    int32_t first_failure = 0;
    // 64 bits, so that the loop ends after register 0xFFFFFFFF.
    for (uint64_t reg = s->first; reg <= s->last; reg++) {
        auto at = static_cast<uint32_t>(reg);
        uint32_t i = at - s->first;
        if (!sweep_may_read(at)) {
            s->cell[i] = cell_not_read;
            continue;
        }
        int32_t status = velkaro_fe_reg_read(chan_fd, at, &s->data[i]);
        s->cell[i] = status == 0 ? cell_read : cell_failed;
        if (status != 0 && first_failure == 0)
            first_failure = status;
    }
    return first_failure;
}

// Hex digits of a row label: four, or as many as the last row's needs, so
// that every label of a table is as wide.
static int label_digits(uint32_t last_row)
{
    int digits = 4;
    while (digits < 8 && (last_row >> (4 * digits)) != 0)
        digits++;
    return digits;
}

// A row: "0x" and the label's digits, a colon, then a cell of three
// characters for each of 16 registers.
const int row_size = 2 + 8 + 1 + 16 * 3 + 1;

static void put_hex(char *at, uint32_t value, int digits)
{
    const char hex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; i--) {
        at[i] = hex[value & 0xFU];
        value >>= 4;
    }
}

void sweep_print(const sweep &s)
{
    int digits = label_digits(s.last & ~0xFU);
    // "0x", the digits and ":" above the labels; a column's digit above the
    // last digit of its cells.
    output("\n%*s", digits + 3, "");
    for (unsigned column = 0; column < 16; column++)
        output("  %X", column);
    output("\n");

    // Each row is put together here and printed whole: a dump is meant to
    // cost about what one read costs.
    char row[row_size];
    int length = 0;
    for (uint64_t reg = s.first; reg <= s.last; reg++) {
        auto at = static_cast<uint32_t>(reg);
        uint32_t i = at - s.first;
        if (reg == s.first || at % 16 == 0) {
            if (reg != s.first)
                output("%.*s\n", length, row);
            row[0] = '0';
            row[1] = 'x';
            put_hex(row + 2, at & ~0xFU, digits);
            row[2 + digits] = ':';
            length = 3 + digits;
            for (uint32_t blank = at & ~0xFU; blank < at; blank++, length += 3)
                row[length] = row[length + 1] = row[length + 2] = ' ';
        }
        row[length] = ' ';
        if (s.cell[i] == cell_read)
            put_hex(row + length + 1, s.data[i], 2);
        else
            row[length + 1] = row[length + 2] = s.cell[i] == cell_failed ? 'X' : '-';
        length += 3;
    }
    output("%.*s\n", length, row);
}
