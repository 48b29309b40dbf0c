#include "card.h"
#include "fe_reg.h"
#include "report.h"
#include "say.h"
#include "sweep.h"

int perform_dump(const step &s, const performing &with)
{
    static sweep table;
    table.first = s.reg;
    table.last = s.last;
    int32_t first_failure = 0;
    int door = sweep_read(with.map, &table, &first_failure);
    if (door == exit_failed)
        return exit_failed;
    // Cut short, the table shows the registers read before the cut.
    if (!table.empty)
        with.report.table(table);
    if (door != exit_done)
        return card_shut(door, first_failure);
    if (first_failure == 0)
        return exit_done;
    // The whole table before the error line, on a merged stream too.
    say_read_failed(first_failure);
    return exit_failed;
}
