/*
 * Reads each entry of a register set back from the card and prints a diff line for every register
 * whose compared bits differ from the set's value, followed by a summary line. An entry is
 * skipped, not read, when compare_skips says so or when compared_bits leaves no bit to compare. A
 * failed read prints Card=XX, counts as unread, and keeps the first failure's status. The result
 * is exit_failed on lost output or any read failure, otherwise exit_differs when something
 * differs, otherwise exit_done.
 */
#include "decode.h"
#include "disturb.h"
#include "fe_reg.h"
#include "output.h"
#include "register_map.h"
#include "register_set.h"
#include "velkaro.h"

// The end of a diff line: the line's mask, when it has one.
static void end_diff(const register_entry &e)
{
    // A line covering all eight bits shows no mask.
    if (e.mask != 0xFF)
        output(" Mask=%02X", static_cast<unsigned>(e.mask));
    output("\n");
}

int perform_compare(const step &s)
{
    const register_set &set = s.set;
    uint32_t differ = 0;
    uint32_t unread = 0;
    uint32_t skipped = 0;
    // Zero means no read has failed yet; only the first nonzero status is kept for the final error
    // report.
    int32_t first_failure = 0;
    output("\n");
    for (uint32_t i = 0; i < set.count; i++) {
        if (output_lost())
            return exit_failed;
        const register_entry &e = set.entries[i];
        // What changes by itself, or would change by being read, is not
        // read, and neither is a line left with no bit to compare.
        uint8_t bits = compared_bits(e.reg, e.mask);
        if (compare_skips(e.reg) || bits == 0) {
            skipped++;
            continue;
        }
        uint8_t data = 0;
        int32_t status = velkaro_fe_reg_read(chan_fd, e.reg, &data);
        if (status != 0) {
            output("FE DIFF Reg=0x%04X File=%02X Card=XX", static_cast<unsigned>(e.reg),
                   static_cast<unsigned>(e.value));
            end_diff(e);
            unread++;
            if (first_failure == 0)
                first_failure = status;
        } else if (((data ^ e.value) & bits) != 0) {
            // The XOR keeps the bits that differ and the mask limits them to the compared ones:
            // file 0x0F, card 0x1F and bits 0xF0 give 0x10, so the line differs.
            output("FE DIFF Reg=0x%04X File=%02X Card=%02X", static_cast<unsigned>(e.reg),
                   static_cast<unsigned>(e.value), static_cast<unsigned>(data));
            end_diff(e);
            print_field_diff(e.reg, e.value, data, bits);
            differ++;
        }
    }
    output("FE COMPARE Registers=%lu Differ=%lu Unread=%lu", static_cast<unsigned long>(set.count),
           static_cast<unsigned long>(differ), static_cast<unsigned long>(unread));
    // The skipped count is printed only when a map was given.
    if (given_map != nullptr)
        output(" Skipped=%lu", static_cast<unsigned long>(skipped));
    output("\n");
    // Flushing first puts the whole comparison ahead of the error line on standard error.
    if (first_failure != 0) {
        output_flush();
        report_read_failure(first_failure);
        return exit_failed;
    }
    return differ != 0 ? exit_differs : exit_done;
}
