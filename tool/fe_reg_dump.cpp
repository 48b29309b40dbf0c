#include "fe_reg.h"
#include "output.h"
#include "sweep.h"

int fe_reg_dump(uint32_t first, uint32_t last)
{
    static sweep table;
    table.first = first;
    table.last = last;
    int32_t first_failure = sweep_read(&table);
    sweep_print(table);
    if (first_failure == 0)
        return exit_done;
    // The whole table before the error line, on a merged stream too.
    output_flush();
    report_read_failure(first_failure);
    return exit_failed;
}
