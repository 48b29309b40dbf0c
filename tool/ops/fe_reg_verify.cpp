#include "fe_reg.h"
#include "report.h"

int perform_verify(const step &s, const performing &with)
{
    uint8_t data = 0;
    int read = fe_reg_read(with, s.reg, &data);
    if (read != exit_done)
        return read;
    // Only the bits that mask sets are compared.
    int match = ((data ^ s.value) & s.mask & 0xFFU) == 0;
    with.report.verified(s.reg, data, s.value, s.mask, match);
    return match ? exit_done : exit_differs;
}
