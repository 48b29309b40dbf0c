#include "card.h"
#include "fe_reg.h"
#include "map_rules.h"
#include "progress.h"
#include "register_set.h"
#include "report.h"
#include "say.h"

int perform_compare(const step &s, const performing &with)
{
    const register_set &set = s.set;
    uint32_t differ = 0;
    uint32_t unread = 0;
    uint32_t skipped = 0;
    int32_t first_failure = 0;
    with.report.compare_start();
    for (uint32_t i = 0; i < set.count; i++) {
        progress_registers(i);
        const register_entry &e = set.entries[i];
        // What changes by itself, or would change by being read, is not
        // read, and neither is a line left with no bit to compare.
        uint8_t bits = compared_bits(with.map, e.reg, e.mask);
        if (compare_skips(with.map, e.reg) || bits == 0) {
            skipped++;
            continue;
        }
        uint8_t data = 0;
        int32_t status = 0;
        int door = card_read(e.reg, &data, &status);
        // A compare cut short has no count: it did not compare the rest.
        if (door != exit_done)
            return card_shut(door, first_failure);
        if (status != 0) {
            with.report.diff(e, data, status, bits);
            unread++;
            if (first_failure == 0)
                first_failure = status;
        } else if (((data ^ e.value) & bits) != 0) {
            with.report.diff(e, data, status, bits);
            differ++;
        }
    }
    with.report.compared(set.count, differ, unread, skipped);
    if (first_failure != 0) {
        say_read_failed(first_failure);
        return exit_failed;
    }
    return differ != 0 ? exit_differs : exit_done;
}
