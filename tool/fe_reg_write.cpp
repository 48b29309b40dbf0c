#include "fe_reg.h"
#include "report.h"
#include "velkaro.h"

int perform_write(const step &s)
{
    return fe_reg_write(s.reg, s.value);
}

int fe_reg_write(uint32_t reg, uint32_t value)
{
    // A write that nobody would see is not made.
    if (report->writing(reg, value) != 0)
        return exit_failed;
    int32_t status = velkaro_fe_reg_write(chan_fd, reg, static_cast<uint8_t>(value & 0xFFU));
    report->written(reg, value, status);
    return status != 0 ? exit_failed : exit_done;
}
