/*
 * Fills a sweep's bytes, cell states and statuses for its range, register by register; a register
 * a read would clear stays cell_not_read.
 */
#include "sweep.h"

#include "card.h"
#include "fe_reg.h"
#include "map_rules.h"
#include "output.h"
#include "progress.h"

int sweep_read(const register_map *map, sweep *s, int32_t *first_failure)
{
    *first_failure = 0;
    s->empty = 0;
    // For first 0x10 and last 0x1F, 16 entries, each reset here so a reused static sweep keeps
    // nothing of its last range.
    size_t registers = size_t{s->last - s->first} + 1;
    s->data.assign(registers, 0);
    s->cell.assign(registers, cell_not_read);
    s->status.assign(registers, 0);
    // 64 bits, so that the loop ends after register 0xFFFFFFFF.
    for (uint64_t reg = s->first; reg <= s->last; reg++) {
        auto at = static_cast<uint32_t>(reg);
        uint32_t i = at - s->first;
        progress_registers(i);
        if (!sweep_may_read(map, at)) {
            s->cell[i] = cell_not_read;
            continue;
        }
        int32_t status = 0;
        int door = card_read(at, &s->data[i], &status);
        if (door != exit_done) {
            // What was read is kept, and shown as far as it goes.
            s->empty = at == s->first;
            // Cut at first, the sweep is empty; cut at 0x15 from 0x10, last becomes 0x14.
            s->last = at == s->first ? at : at - 1;
            return door;
        }
        s->cell[i] = status == 0 ? cell_read : cell_failed;
        s->status[i] = status;
        if (status != 0 && *first_failure == 0)
            *first_failure = status;
    }
    return exit_done;
}
