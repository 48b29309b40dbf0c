#include <cstdio>

#include "clock.h"
#include "disturb.h"
#include "fe_reg.h"
#include "output.h"
#include "velkaro.h"

int perform_wait(const step &s)
{
    const uint32_t reg = s.reg;
    const uint32_t value = s.value;
    const uint32_t mask = s.mask;
    const uint32_t timeout = s.duration;
    const uint32_t interval = s.interval;
    catch_interrupt();
    uint64_t start = clock_ms();
    // A read of a register that a read clears has cleared what it shows:
    // each one that shows a bit is printed, or that bit would never be seen.
    int clears = !sweep_may_read(reg);
    uint8_t data = 0;
    for (;;) {
        if (output_unread())
            return exit_failed;
        int32_t status = velkaro_fe_reg_read(chan_fd, reg, &data);
        if (status != 0) {
            report_read_failure(status);
            return exit_failed;
        }
        // Only the last read is shown, not one line per poll.
        if (((data ^ value) & mask & 0xFFU) == 0) {
            print_read(reg, data);
            return exit_done;
        }
        uint64_t waited = clock_ms() - start;
        // Interrupted, the engineer stopped waiting: the bits were not seen.
        if (waited >= timeout || interrupted()) {
            print_read(reg, data);
            output_flush();
            fprintf(stderr,
                    "Error, wait Reg=0x%04X Data=%02X Expected=%02X Mask=%02X after %lu ms\n",
                    static_cast<unsigned>(reg), static_cast<unsigned>(data), value & mask & 0xFFU,
                    mask & 0xFFU, static_cast<unsigned long>(waited));
            return exit_differs;
        }
        if (clears && data != 0) {
            print_read(reg, data);
            output_flush();
        }
        sleep_ms(static_cast<uint32_t>(timeout - waited < interval ? timeout - waited : interval));
    }
}
