/*
 * Keeps a one-line progress counter on standard error, drawn in place after a carriage return and
 * erased by writing blanks over it. progress_start, progress_step_begins and progress_registers
 * set the counts, progress_channel adds a channel prefix in a run over several channels, and each
 * update calls show(), which waits out a first second and then redraws at most once per 100 ms.
 * shown holds the drawn length so the next draw or progress_clear can cover it. Once standard
 * error is found not to be a terminal, nothing more is shown in the run.
 */
#include "progress.h"

#include <cstdio>

#include "clock.h"
#include "stream.h"

static int allowed = 1;
static int working; // between progress_start and progress_end
static uint32_t steps;
static uint32_t step_at;
static uint32_t registers;
static uint32_t registers_done;
static uint64_t started;
static uint64_t shown_at;
static int shown; // the length of what is on the terminal, 0 for nothing
static uint32_t channel_at;
static uint32_t channels; // 0: a run on one channel
static uint64_t channels_started;

void progress_allow(int allow)
{
    allowed = allow;
}

void progress_start(uint32_t step_count)
{
    working = 1;
    steps = step_count;
    step_at = 0;
    registers = 0;
    registers_done = 0;
    started = clock_ms();
    shown_at = 0;
}

void progress_clear()
{
    if (shown == 0)
        return;
    // CR, as many blanks as were shown (at most 98), CR.
    char blank[100];
    // With shown 5: CR, five blanks, CR, 7 bytes. The cap stops the blanks at index 98, so the
    // final CR still fits in the 100 bytes.
    size_t n = 0;
    blank[n++] = '\r';
    while (n <= static_cast<size_t>(shown) && n < sizeof blank - 1)
        blank[n++] = ' ';
    blank[n++] = '\r';
    stream_put_error(blank, n);
    shown = 0;
}

static void show()
{
    // Without channels, nothing shows unless work is under way with steps or registers to count.
    if (!allowed || (channels == 0 && (!working || (steps == 0 && registers == 0))))
        return;
    uint64_t now = clock_ms();
    uint64_t since = channels != 0 ? channels_started : started;
    // The first second since the start (or since channel 0) stays quiet; shown_at 0 means nothing
    // was drawn since then, so the 100 ms limit does not apply yet.
    if (now - since < 1000 || (shown_at != 0 && now - shown_at < 100))
        return;
    // Asked only once there is something to show.
    if (!stream_is_terminal(2)) {
        allowed = 0;
        return;
    }
    shown_at = now;
    char line[96];
    int n = 0;
    // The channels, then what is under way on the channel.
    if (channels != 0) {
        // line[0] is left for the CR, so the text starts at line + 1 and has one byte less of
        // room.
        n = snprintf(line + 1, sizeof line - 1, "%lu/%lu channels%s",
                     static_cast<unsigned long>(channel_at), static_cast<unsigned long>(channels),
                     working && (steps != 0 || registers != 0) ? ", " : "");
        if (n <= 0 || n >= static_cast<int>(sizeof line) - 1)
            return;
    }
    int prefix = n;
    char *rest = line + 1 + prefix;
    size_t room = sizeof line - 1 - static_cast<size_t>(prefix);
    // With channels but no work counted, only the channel prefix shows.
    if (!working || (steps == 0 && registers == 0))
        n = 0;
    else if (steps != 0 && registers != 0)
        n = snprintf(rest, room, "%lu/%lu steps, %lu/%lu registers",
                     static_cast<unsigned long>(step_at), static_cast<unsigned long>(steps),
                     static_cast<unsigned long>(registers_done),
                     static_cast<unsigned long>(registers));
    else if (steps != 0)
        n = snprintf(rest, room, "%lu/%lu steps", static_cast<unsigned long>(step_at),
                     static_cast<unsigned long>(steps));
    else
        n = snprintf(rest, room, "%lu/%lu registers", static_cast<unsigned long>(registers_done),
                     static_cast<unsigned long>(registers));
    if (n < 0 || n >= static_cast<int>(room))
        return;
    n += prefix;
    if (n <= 0)
        return;
    line[0] = '\r';
    // What was longer before is covered.
    size_t length = static_cast<size_t>(n) + 1;
    // Shown 20 and n 12: the 13 bytes of CR and text get 8 blanks, covering the old line.
    while (length <= static_cast<size_t>(shown) && length < sizeof line)
        line[length++] = ' ';
    stream_put_error(line, length);
    shown = n;
}

void progress_step_begins(uint32_t index, uint32_t step_registers)
{
    step_at = index;
    registers = step_registers;
    registers_done = 0;
    show();
}

void progress_registers(uint32_t done)
{
    registers_done = done;
    show();
}

uint32_t progress_registers_done()
{
    return registers_done;
}

void progress_channel(uint32_t at, uint32_t count)
{
    if (at == 0) {
        // Channel 0 restarts the one-second delay and allows an immediate redraw once it has
        // passed.
        channels_started = clock_ms();
        shown_at = 0;
    }
    channel_at = at;
    // at == count, the last channel ended, turns the channel display off and erases it.
    channels = at < count ? count : 0;
    if (channels == 0)
        progress_clear();
    else
        show();
}

void progress_end()
{
    // A second progress_end, or one without a start, erases nothing.
    if (!working)
        return;
    working = 0;
    progress_clear();
}
