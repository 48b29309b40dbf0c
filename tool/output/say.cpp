// The lines of standard error that every format keeps, for people.
#include "say.h"

#include <cstdio>

#include "output.h"
#include "step.h"
#include "text_lines.h"

// Each line of standard error follows what standard output holds so far,
// on a merged stream too.

// In a run over several channels, the channel whose run says the line.
static channel_id current;
static int has_channel;

void say_channel(const channel_id *at)
{
    has_channel = at != nullptr;
    if (at != nullptr)
        current = *at;
}

void say_begins()
{
    output_flush();
    if (has_channel)
        fprintf(stderr, "span %ld chan %ld: ", static_cast<long>(current.span),
                static_cast<long>(current.chan));
}

void say_read_failed(int32_t status)
{
    say_begins();
    fprintf(stderr, "Error, velkaro_fe_reg_read failed %i\n", static_cast<int>(status));
}

void say_write_failed(int32_t status)
{
    say_begins();
    fprintf(stderr, "Error, velkaro_fe_reg_write failed %i\n", static_cast<int>(status));
}

void say_verify_failed(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask)
{
    say_begins();
    // Only the bits that mask sets are compared, and only those are shown
    // as expected.
    fprintf(stderr, "Error, verify Reg=0x%04X Data=%02X Expected=%02X Mask=%02X\n",
            static_cast<unsigned>(reg), static_cast<unsigned>(data), value & mask & 0xFFU,
            mask & 0xFFU);
}

void say_wait_failed(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask, uint64_t waited_ms)
{
    say_begins();
    fprintf(stderr, "Error, wait Reg=0x%04X Data=%02X Expected=%02X Mask=%02X after %lu ms\n",
            static_cast<unsigned>(reg), static_cast<unsigned>(data), value & mask & 0xFFU,
            mask & 0xFFU, static_cast<unsigned long>(waited_ms));
}

// After the line that scripts have always seen, which channel, and what
// the library answered.
void say_open_failed(int32_t span, int32_t chan, int32_t fd)
{
    say_begins();
    fprintf(stderr, FEREGTOOL_NAME ": span %ld channel %ld could not be opened (%ld)\n",
            static_cast<long>(span), static_cast<long>(chan), static_cast<long>(fd));
}

void say_stopped(const char *sequence, uint32_t line, uint32_t done, uint32_t steps)
{
    say_begins();
    fputs("Error, run stopped at ", stderr);
    text_print_path(sequence);
    fprintf(stderr, ":%lu, %lu of %lu steps done\n", static_cast<unsigned long>(line),
            static_cast<unsigned long>(done), static_cast<unsigned long>(steps));
}

void say_interrupted(const char *keyword, uint32_t reg, uint32_t done, uint32_t registers)
{
    say_begins();
    fprintf(stderr, "Error, %s interrupted before Reg=0x%04X, %lu of %lu registers done\n", keyword,
            static_cast<unsigned>(reg), static_cast<unsigned long>(done),
            static_cast<unsigned long>(registers));
}

void say_channels_stopped(const channel_id &at, uint32_t done, uint32_t count)
{
    output_flush();
    fprintf(stderr, "Error, stopped at span %ld chan %ld, %lu of %lu channels done\n",
            static_cast<long>(at.span), static_cast<long>(at.chan),
            static_cast<unsigned long>(done), static_cast<unsigned long>(count));
}
