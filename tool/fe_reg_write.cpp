#include <cstdio>

#include "decode.h"
#include "fe_reg.h"
#include "output.h"
#include "velkaro.h"

int perform_write(const step &s)
{
    return fe_reg_write(s.reg, s.value);
}

int fe_reg_write(uint32_t reg, uint32_t value)
{
    output("\nFE WRITE Reg=0x%04X Data=%02X\n", static_cast<unsigned>(reg),
           static_cast<unsigned>(value));
    print_fields(reg, static_cast<uint8_t>(value & 0xFFU));
    // The echo must reach a shared pipe or file before any error line
    // does, and before the card: a write that nobody would see is not made.
    if (output_flush() != 0)
        return exit_failed;
    int32_t status = velkaro_fe_reg_write(chan_fd, reg, static_cast<uint8_t>(value & 0xFFU));
    if (status != 0) {
        fprintf(stderr, "Error, velkaro_fe_reg_write failed %i\n", static_cast<int>(status));
        return exit_failed;
    }
    return exit_done;
}
