/*
 * Reads one front-end register on the open channel and prints its byte with its decoded fields; a
 * failed read is reported on standard error instead.
 */
#include <cstdio>

#include "decode.h"
#include "fe_reg.h"
#include "output.h"
#include "velkaro.h"

void report_read_failure(int32_t status)
{
    fprintf(stderr, "Error, velkaro_fe_reg_read failed %i\n", static_cast<int>(status));
}

void print_read(uint32_t reg, uint8_t data)
{
    output("\nFE READ Reg=0x%04X Data=%02X\n", static_cast<unsigned>(reg),
           static_cast<unsigned>(data));
    print_fields(reg, data);
}

int perform_read(const step &s)
{
    uint8_t data = 0;
    return fe_reg_read(s.reg, &data);
}

// This returns an exit code rather than the driver status, and on failure it prints nothing on the
// output.
int fe_reg_read(uint32_t reg, uint8_t *data)
{
    int32_t status = velkaro_fe_reg_read(chan_fd, reg, data);
    if (status != 0) {
        report_read_failure(status);
        return exit_failed;
    }
    print_read(reg, *data);
    return exit_done;
}
