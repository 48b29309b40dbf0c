#include "fe_reg.h"
#include "output.h"
#include "sweep.h"

int perform_dump(const step &s)
{
    static sweep table;
    table.first = s.reg;
    table.last = s.last;
    int32_t first_failure = sweep_read(&table);
    sweep_print(table);
    if (first_failure == 0)
        return exit_done;
    // The whole table before the error line, on a merged stream too.
    output_flush();
    report_read_failure(first_failure);
    return exit_failed;
}
