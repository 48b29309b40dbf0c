/*
 * Reads a register range and reports each byte read, noting registers the map says a read would
 * clear as not read. A failed read is reported and the sweep goes on; the first failure then ends
 * the save as exit_failed.
 */
#include "card.h"
#include "fe_reg.h"
#include "map_rules.h"
#include "progress.h"
#include "report.h"
#include "say.h"

int perform_save(const step &s, const performing &with)
{
    const uint32_t first = s.reg;
    const uint32_t last = s.last;
    with.report.save_start(with.channel, first, last);
    int32_t first_failure = 0;
    // 64 bits, so that the loop ends after register 0xFFFFFFFF.
    for (uint64_t reg = first; reg <= last; reg++) {
        auto at = static_cast<uint32_t>(reg);
        // Progress counts from the range's first register: from 0x10, register 0x13 is 3 done.
        progress_registers(at - first);
        if (!sweep_may_read(with.map, at)) {
            with.report.not_read(at);
            continue;
        }
        uint8_t data = 0;
        int32_t status = 0;
        int door = card_read(at, &data, &status);
        // A door left shut ends the save at once, handing card_shut the first failure seen so far.
        if (door != exit_done)
            return card_shut(door, first_failure);
        if (status == 0) {
            with.report.saved(at, data);
            continue;
        }
        with.report.save_failed(at, status);
        if (first_failure == 0)
            first_failure = status;
    }
    if (first_failure == 0)
        return exit_done;
    // The whole set before the error line, on a merged stream too.
    say_read_failed(first_failure);
    return exit_failed;
}
