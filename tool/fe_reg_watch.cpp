#include "clock.h"
#include "fe_reg.h"
#include "output.h"
#include "report.h"
#include "sweep.h"
#include "velkaro.h"

// Reads the range again, and reports each register whose byte changed
// since the sweep before, flushed at once, so that a pipe shows it as it
// comes. Returns 0, or the status of a read that failed, which ends the
// sweep.
static int32_t sweep_again(sweep *seen, uint64_t start, uint32_t *changes)
{
    for (uint64_t reg = seen->first; reg <= seen->last; reg++) {
        auto at = static_cast<uint32_t>(reg);
        uint32_t i = at - seen->first;
        if (seen->cell[i] == cell_not_read)
            continue;
        uint8_t data = 0;
        int32_t status = velkaro_fe_reg_read(chan_fd, at, &data);
        if (status != 0) {
            report->read_failed(at, status);
            return status;
        }
        if (data == seen->data[i])
            continue;
        report->change(at, seen->data[i], data, clock_ms() - start);
        seen->data[i] = data;
        ++*changes;
        // Nobody sees the rest of the sweep once a line is lost.
        if (output_flush() != 0)
            return 0;
    }
    return 0;
}

int perform_watch(const step &s)
{
    const uint32_t first = s.reg;
    const uint32_t last = s.last;
    const uint32_t duration = s.duration;
    const uint32_t interval = s.interval;
    static sweep seen;
    seen.first = first;
    seen.last = last;
    catch_interrupt();
    uint64_t start = clock_ms();
    int32_t failure = sweep_read(&seen);
    report->watch_start(seen);
    if (failure != 0)
        say_read_failed(failure);
    output_flush();
    uint32_t sweeps = 1;
    uint32_t changes = 0;
    while (failure == 0) {
        uint64_t now = clock_ms() - start;
        if (interrupted() || (duration != 0 && now >= duration) || output_unread())
            break;
        uint64_t pause = interval;
        if (duration != 0 && duration - now < pause)
            pause = duration - now;
        sleep_ms(static_cast<uint32_t>(pause));
        if (interrupted() || output_unread())
            break;
        failure = sweep_again(&seen, start, &changes);
        if (failure == 0) {
            sweeps++;
            report->swept(sweeps, changes, clock_ms() - start);
        }
    }
    report->watched(last - first + 1, sweeps, changes);
    return failure != 0 ? exit_failed : exit_done;
}
