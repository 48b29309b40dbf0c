#include "channels.h"

#include <algorithm>
#include <vector>

#include "clock.h"
#include "map_rules.h"
#include "operations.h"
#include "output.h"
#include "progress.h"
#include "report.h"
#include "say.h"
#include "sweep_table.h"
#include "velkaro.h"

// How the channels of a run ended so far.
struct tally {
    uint32_t done;       // ended with status 0 or 3
    uint32_t failed;     // status 1: the open, an access or output
    uint32_t unexpected; // status 3
};

static void count(tally *t, int status)
{
    if (status == exit_failed) {
        t->failed++;
        return;
    }
    t->done++;
    if (status == exit_differs)
        t->unexpected++;
}

// Whether any step of r may write: such a run stops at the first channel
// where it does not end with status 0, before it changes another.
static int run_writes(const run &r)
{
    return std::any_of(r.steps.begin(), r.steps.end(),
                       [](const step &s) { return operation_of(s.op).writes != nullptr; });
}

// Opens at, performs the run's steps on it and closes it; returns how the
// channel's run ended. A step that compares channels keeps what it read
// in *sweeps, and says a failed open on standard error only.
static int run_channel(const performing &with, int across, const char *backup)
{
    const channel_id &at = with.channel;
    chan_fd = __velkaro_open_api_span_chan(at.span, at.chan);
    if (chan_fd < 0) {
        if (!across) {
            with.report.open_failed(at.span, at.chan, chan_fd);
            return exit_failed;
        }
        say_open_failed(at.span, at.chan, chan_fd);
        with.sweeps->push_back(channel_sweep{at, 0, sweep{}});
        return exit_failed;
    }
    // The backup is on the disk before the first write, or no write is made.
    int status = backup == nullptr ? exit_done : fe_reg_backup(with, backup);
    if (status == exit_done) {
        fe_reg_hand_over(with);
        status = fe_reg_access();
    }
    velkaro_close(&chan_fd);
    // Closed: nothing, out of memory while the next channel is under way
    // either, closes it again.
    chan_fd = -1;
    return status;
}

// The channel at's backup file, or nullptr for a run without one.
static const char *backup_of(const run &r, size_t at)
{
    return r.backups.empty() ? nullptr : r.backups[at].c_str();
}

int run_channels(const run &r, const register_map *map, const report_format &report)
{
    std::vector<channel_sweep> sweeps;
    // One channel: as a run has always been.
    if (r.channels.size() == 1) {
        performing with{r, map, report, r.channels[0], &sweeps};
        return run_channel(with, 0, backup_of(r, 0));
    }

    const step &first = r.steps[0];
    const operation_row &row = operation_of(first.op);
    int across = r.sequence == nullptr && row.across_channels != nullptr;
    int writes = run_writes(r);
    if (across)
        sweeps.reserve(r.channels.size());
    auto count_of = static_cast<uint32_t>(r.channels.size());
    tally t{0, 0, 0};
    uint32_t at = 0;
    int stopped = 0;
    for (; at < count_of && !stopped; at++) {
        const channel_id &pair = r.channels[at];
        progress_channel(at, count_of);
        report.channel(&pair, !across);
        // Output lost leaves the card alone: no channel is opened that
        // nobody would see the results of.
        output_hand_over();
        if (output_unwritable())
            break;
        say_channel(&pair);
        performing with{r, map, report, pair, &sweeps};
        int status = run_channel(with, across, backup_of(r, at));
        say_channel(nullptr);
        count(&t, status);
        // Output lost leaves the card alone; an interruption ends the run
        // with the channel under way; a run that writes goes no further
        // than a channel where it did not end as it should.
        stopped = output_lost() || interrupted() || (writes && status != exit_done);
    }
    progress_channel(count_of, count_of);
    report.channel(nullptr, 0);
    if (output_lost())
        return exit_failed;
    if (stopped && at < count_of)
        say_channels_stopped(r.channels[at - 1], t.done, count_of);
    // Across channels, the results compare channels that were all read.
    int across_status = exit_done;
    if (across && !stopped) {
        performing with{r, map, report, r.channels[0], &sweeps};
        across_status = row.across_channels(first, with);
    }
    report.channels(count_of, t.done, t.failed, t.unexpected);
    if (t.failed != 0)
        return exit_failed;
    if (t.unexpected != 0 || interrupted() || across_status == exit_differs)
        return exit_differs;
    return exit_done;
}

void plan_channels(const run &r, const register_map *map, const report_format &report)
{
    // A backup would hold every register the run writes but those that a
    // read would clear.
    auto backed_up = static_cast<uint32_t>(
        std::count_if(r.backed_up.begin(), r.backed_up.end(),
                      [map](uint32_t reg) { return !read_clears(map, reg); }));
    for (size_t at = 0; at < r.channels.size(); at++) {
        if (r.channels.size() > 1)
            report.channel(&r.channels[at], 1);
        report.plan(r);
        if (!r.backups.empty())
            report.backup_plan(r.backups[at].c_str(), backed_up);
    }
    if (r.channels.size() > 1)
        report.channel(nullptr, 0);
}
