#include "decode.h"
#include "disturb.h"
#include "fe_reg.h"
#include "output.h"
#include "velkaro.h"

int perform_save(const step &s)
{
    const uint32_t first = s.reg;
    const uint32_t last = s.last;
    // Nothing but a register set, so that it goes to a file as it is.
    output("# feregtool %s span %d chan %d registers 0x%04X-0x%04X\n", FEREGTOOL_VERSION,
           static_cast<int>(fe_reg_request.span), static_cast<int>(fe_reg_request.chan),
           static_cast<unsigned>(first), static_cast<unsigned>(last));
    int32_t first_failure = 0;
    // 64 bits, so that the loop ends after register 0xFFFFFFFF.
    for (uint64_t reg = first; reg <= last; reg++) {
        if (output_lost())
            return exit_failed;
        auto at = static_cast<uint32_t>(reg);
        if (!sweep_may_read(at)) {
            print_not_read(at);
            continue;
        }
        uint8_t data = 0;
        int32_t status = velkaro_fe_reg_read(chan_fd, at, &data);
        if (status == 0) {
            print_set_line(at, data, 0xFF);
            continue;
        }
        output("# 0x%04X read failed %i\n", static_cast<unsigned>(at), static_cast<int>(status));
        if (first_failure == 0)
            first_failure = status;
    }
    if (first_failure == 0)
        return exit_done;
    // The whole set before the error line, on a merged stream too.
    output_flush();
    report_read_failure(first_failure);
    return exit_failed;
}
