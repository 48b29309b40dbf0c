#include "fe_reg.h"
#include "report.h"
#include "sweep.h"

int perform_dump(const step &s)
{
    static sweep table;
    table.first = s.reg;
    table.last = s.last;
    int32_t first_failure = sweep_read(&table);
    report->table(table);
    if (first_failure == 0)
        return exit_done;
    // The whole table before the error line, on a merged stream too.
    say_read_failed(first_failure);
    return exit_failed;
}
