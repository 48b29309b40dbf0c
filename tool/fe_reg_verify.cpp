#include <cstdio>

#include "fe_reg.h"
#include "output.h"

int perform_verify(const step &s)
{
    const uint32_t reg = s.reg;
    const uint32_t value = s.value;
    const uint32_t mask = s.mask;
    uint8_t data = 0;
    if (fe_reg_read(reg, &data) != exit_done)
        return exit_failed;
    // Only the bits that mask sets are compared, and only those are shown
    // as expected.
    unsigned want = value & mask & 0xFFU;
    if ((data & mask & 0xFFU) == want)
        return exit_done;
    output_flush();
    fprintf(stderr, "Error, verify Reg=0x%04X Data=%02X Expected=%02X Mask=%02X\n",
            static_cast<unsigned>(reg), static_cast<unsigned>(data), want, mask & 0xFFU);
    return exit_differs;
}
