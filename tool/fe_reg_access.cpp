#include <cstdio>

#include "clock.h"
#include "fe_reg.h"
#include "operations.h"
#include "output.h"
#include "text_lines.h"

int32_t chan_fd = -1;

// A sequence stopped before its step at: the line that says where, and the
// status to end with.
static int stopped(const step &at, uint32_t done, int status)
{
    output_flush();
    fputs("Error, run stopped at ", stderr);
    text_print_path(fe_reg_request.sequence);
    fprintf(stderr, ":%lu, %lu of %lu steps done\n", static_cast<unsigned long>(at.line),
            static_cast<unsigned long>(done), static_cast<unsigned long>(fe_reg_run.count));
    return status;
}

int fe_reg_access()
{
    const run &r = fe_reg_run;
    // A command line is a run of one step, which ends as its command does.
    if (fe_reg_request.sequence == nullptr)
        return operation_of(r.steps[0].op).perform(r.steps[0]);
    // An interruption ends the step in progress as it ends that step's
    // command (no write is cut), and the run there.
    catch_interrupt();
    for (uint32_t i = 0; i < r.count; i++) {
        const step &s = r.steps[i];
        if (interrupted())
            return stopped(s, i, exit_differs);
        int status = operation_of(s.op).perform(s);
        // Output that is lost has ended the run: nobody would see where.
        if (output_lost())
            return exit_failed;
        if (status != exit_done)
            return stopped(s, i, status);
        // A watch ends when it is interrupted: the run ends with it, as
        // a watch ends, when it was to last until then.
        int until_interrupted = s.op == operation::watch && s.duration == 0;
        if (interrupted() && s.op == operation::watch && !(until_interrupted && i + 1 == r.count))
            return stopped(s, i, exit_differs);
    }
    return exit_done;
}
