#include "card.h"

#include "clock.h"
#include "fe_reg.h"
#include "output.h"
#include "report.h"
#include "say.h"
#include "velkaro.h"

enum class access : uint8_t { read, write };

static int cut;
static uint32_t cut_at;

// Whether standard output would refuse what is printed (a pipe whose
// reader has gone, a stream closed before the run, a full device), asked
// before the first access and then at most every 100 ms: a dump, a wait or
// a run that prints nothing meanwhile learns it without a line to write.
static int unwritable()
{
    static int asked;
    static uint64_t asked_at;
    uint64_t now = clock_ms();
    if (asked && now - asked_at < 100)
        return 0;
    asked = 1;
    asked_at = now;
    return output_unwritable();
}

// The one function that calls the card's register functions.
static int door(access a, const report_format *report, uint32_t reg, uint32_t value, uint8_t *data,
                int32_t *status)
{
    if (interrupted()) {
        cut = 1;
        cut_at = reg;
        return exit_differs;
    }
    if (output_hand_over() != 0 || unwritable())
        return exit_failed;
    switch (a) {
    case access::read:
        *status = velkaro_fe_reg_read(chan_fd, reg, data);
        return exit_done;
    case access::write:
        // The echo goes out before the card is asked, and a write that
        // nobody would see is not made. An interruption that comes after
        // the echo lets the write be made: no echo is left without it.
        if (report->writing(reg, value) != 0)
            return exit_failed;
        *status = velkaro_fe_reg_write(chan_fd, reg, static_cast<uint8_t>(value & 0xFFU));
        return exit_done;
    }
    return exit_failed;
}

int card_read(uint32_t reg, uint8_t *data, int32_t *status)
{
    return door(access::read, nullptr, reg, 0, data, status);
}

int card_write(const report_format &report, uint32_t reg, uint32_t value, int32_t *status)
{
    return door(access::write, &report, reg, value, nullptr, status);
}

int card_shut(int door, int32_t first_failure)
{
    if (door == exit_failed || first_failure == 0)
        return door;
    say_read_failed(first_failure);
    return exit_failed;
}

void card_pause(uint32_t ms)
{
    const uint64_t end = clock_ms() + ms;
    for (;;) {
        uint64_t now = clock_ms();
        if (now >= end || interrupted() || output_unread())
            return;
        sleep_ms(static_cast<uint32_t>(end - now < 100 ? end - now : 100));
    }
}

int card_cut()
{
    return cut;
}

uint32_t card_cut_at()
{
    return cut_at;
}
