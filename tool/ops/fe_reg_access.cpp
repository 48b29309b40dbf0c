#include "card.h"
#include "clock.h"
#include "fe_reg.h"
#include "operations.h"
#include "output.h"
#include "progress.h"
#include "report.h"

int32_t chan_fd = -1;

// What fe_reg_access performs, handed over before it is called.
static const performing *handed;

void fe_reg_hand_over(const performing &with)
{
    handed = &with;
}

// A sequence stopped before its step at: said, and the status to end with.
static int stopped(const performing &with, const step &at, uint32_t done, int status)
{
    with.report.stopped(at.line, done, step_count(with.r));
    return status;
}

// The registers that a step goes through one by one, for its progress.
static uint32_t registers_of(const step &s)
{
    switch (operation_of(s.op).progress) {
    case progress_unit::none:
        return 0;
    case progress_unit::range:
        return s.last - s.reg + 1;
    case progress_unit::set:
        return s.set.count;
    }
    return 0;
}

// A command line is a run of one step, which ends as its command does.
static int one_step(const performing &with, const step &s)
{
    progress_start(0);
    uint32_t registers = registers_of(s);
    progress_step_begins(0, registers);
    const operation_row &row = operation_of(s.op);
    int status = row.perform(s, with);
    // Cut short by an interruption, the step says where, unless it ends
    // as its command ends when interrupted.
    if (card_cut() && !row.ends_when_interrupted)
        with.report.interrupted(row.keyword, card_cut_at(), progress_registers_done(),
                                registers != 0 ? registers : 1);
    progress_end();
    return status;
}

static int steps(const performing &with)
{
    const run &r = with.r;
    progress_start(step_count(r));
    for (uint32_t i = 0; i < step_count(r); i++) {
        const step &s = r.steps[i];
        progress_step_begins(i, registers_of(s));
        if (interrupted())
            return stopped(with, s, i, exit_differs);
        report_step(i + 1);
        int status = operation_of(s.op).perform(s, with);
        // Output that is lost has ended the run: nobody would see where.
        if (output_lost())
            return exit_failed;
        if (status != exit_done)
            return stopped(with, s, i, status);
        // A watch ends when it is interrupted: the run ends with it, as
        // a watch ends, when it was to last until then.
        const operation_row &row = operation_of(s.op);
        int until_interrupted = row.until_interrupted && s.duration == 0;
        if (interrupted() && row.until_interrupted &&
            !(until_interrupted && i + 1 == step_count(r)))
            return stopped(with, s, i, exit_differs);
    }
    return exit_done;
}

int fe_reg_access()
{
    const performing &with = *handed;
    int status = with.r.sequence == nullptr ? one_step(with, with.r.steps[0]) : steps(with);
    progress_end();
    // What follows is no step's: the next channel's open, the run's end.
    report_step(0);
    return status;
}
