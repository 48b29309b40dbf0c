#include "card.h"
#include "clock.h"
#include "fe_reg.h"
#include "output.h"
#include "report.h"
#include "say.h"
#include "sweep.h"

// Reads the range again, and reports each register whose byte changed
// since the sweep before, flushed at once, so that a pipe shows it as it
// comes. Returns exit_done, or what the card's door answered where it
// stayed shut, with *failure the status of a read that failed, which ends
// the sweep.
static int sweep_again(const performing &with, sweep *seen, uint64_t start, uint32_t *changes,
                       int32_t *failure)
{
    for (uint64_t reg = seen->first; reg <= seen->last; reg++) {
        auto at = static_cast<uint32_t>(reg);
        uint32_t i = at - seen->first;
        if (seen->cell[i] == cell_not_read)
            continue;
        uint8_t data = 0;
        int32_t status = 0;
        int door = card_read(at, &data, &status);
        if (door != exit_done)
            return door;
        if (status != 0) {
            with.report.read_failed(at, status);
            *failure = status;
            return exit_done;
        }
        if (data == seen->data[i])
            continue;
        with.report.change(at, seen->data[i], data, clock_ms() - start);
        seen->data[i] = data;
        ++*changes;
        output_flush();
    }
    return exit_done;
}

int perform_watch(const step &s, const performing &with)
{
    const uint32_t first = s.reg;
    const uint32_t duration = s.duration;
    const uint32_t interval = s.interval;
    static sweep seen;
    seen.first = first;
    seen.last = s.last;
    uint64_t start = clock_ms();
    int32_t failure = 0;
    int door = sweep_read(with.map, &seen, &failure);
    if (door == exit_failed)
        return exit_failed;
    uint32_t sweeps = door == exit_done ? 1 : 0;
    // Cut short, the first sweep is shown as far as it went, and counts
    // only the registers it reached.
    uint32_t registers = seen.empty ? 0 : seen.last - first + 1;
    if (!seen.empty)
        with.report.watch_start(seen);
    if (failure != 0)
        say_read_failed(failure);
    output_flush();
    uint32_t changes = 0;
    // An interruption ends the watch as its duration does: the sweep under
    // way is cut at the card's door, and the summary follows.
    while (door == exit_done && failure == 0) {
        uint64_t now = clock_ms() - start;
        if (interrupted() || (duration != 0 && now >= duration) || output_unread())
            break;
        uint64_t pause = interval;
        if (duration != 0 && duration - now < pause)
            pause = duration - now;
        card_pause(static_cast<uint32_t>(pause));
        if (interrupted() || output_unread())
            break;
        door = sweep_again(with, &seen, start, &changes, &failure);
        if (door == exit_done && failure == 0) {
            sweeps++;
            with.report.swept(sweeps, changes, clock_ms() - start);
        }
    }
    if (door == exit_failed || output_lost())
        return exit_failed;
    with.report.watched(registers, sweeps, changes);
    return failure != 0 ? exit_failed : exit_done;
}
