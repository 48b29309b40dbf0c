/*
 * Writes one byte through the card and reports it with the card's status; a nonzero status fails
 * the write.
 */
#include "card.h"
#include "fe_reg.h"
#include "report.h"

int perform_write(const step &s, const performing &with)
{
    return fe_reg_write(with, s.reg, s.value);
}

int fe_reg_write(const performing &with, uint32_t reg, uint32_t value)
{
    int32_t status = 0;
    int door = card_write(with.report, reg, value, &status);
    // Shut door: returned unreported.
    if (door != exit_done)
        return door;
    with.report.written(reg, value, status);
    return status != 0 ? exit_failed : exit_done;
}
