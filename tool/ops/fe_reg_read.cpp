/*
 * Reads one register through the card and reports its byte or failing status; modify, verify and
 * load build on fe_reg_read.
 */
#include "card.h"
#include "fe_reg.h"
#include "report.h"

int perform_read(const step &s, const performing &with)
{
    uint8_t data = 0;
    return fe_reg_read(with, s.reg, &data);
}

int fe_reg_read(const performing &with, uint32_t reg, uint8_t *data)
{
    int32_t status = 0;
    int door = card_read(reg, data, &status);
    // A shut door returns as it is, with nothing reported here.
    if (door != exit_done)
        return door;
    if (status != 0) {
        with.report.read_failed(reg, status);
        return exit_failed;
    }
    with.report.read(reg, *data);
    return exit_done;
}
