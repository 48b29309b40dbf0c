#include "card.h"
#include "clock.h"
#include "fe_reg.h"
#include "map_rules.h"
#include "operations.h"
#include "output.h"
#include "report.h"

int perform_wait(const step &s, const performing &with)
{
    const uint32_t reg = s.reg;
    const uint32_t value = s.value;
    const uint32_t mask = s.mask;
    const uint32_t timeout = s.duration;
    const uint32_t interval = s.interval;
    uint64_t start = clock_ms();
    // A read of a register that a read clears has cleared what it shows:
    // each one that shows a bit is printed, or that bit would never be seen.
    int clears = !sweep_may_read(with.map, reg);
    uint8_t data = 0;
    int reads = 0;
    for (;;) {
        if (output_unread())
            return exit_failed;
        int32_t status = 0;
        int door = card_read(reg, &data, &status);
        uint64_t waited = clock_ms() - start;
        // Interrupted between two reads, the engineer stopped waiting: the
        // bits were not seen, and the last read is what the wait shows.
        if (door == exit_differs && reads > 0)
            with.report.waited(reg, data, value, mask, waited, 0, clears && data != 0);
        // Interrupted before its first read, it has no read to show.
        if (door == exit_differs && reads == 0)
            with.report.interrupted(operation_of(s.op).keyword, reg, 0, 1);
        if (door != exit_done)
            return door;
        reads++;
        if (status != 0) {
            with.report.read_failed(reg, status);
            return exit_failed;
        }
        // Only the last read is shown, not one line per poll.
        if (((data ^ value) & mask & 0xFFU) == 0) {
            with.report.waited(reg, data, value, mask, waited, 1, 0);
            return exit_done;
        }
        if (waited >= timeout || interrupted()) {
            with.report.waited(reg, data, value, mask, waited, 0, 0);
            return exit_differs;
        }
        if (clears && data != 0) {
            with.report.read(reg, data);
            output_flush();
        }
        card_pause(
            static_cast<uint32_t>(timeout - waited < interval ? timeout - waited : interval));
    }
}
