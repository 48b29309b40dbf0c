// The text lines that people read, as the tool has always printed them.
#include <cstring>

#include "card_library.h"
#include "decode.h"
#include "escape.h"
#include "fe_reg.h"
#include "output.h"
#include "plan.h"
#include "register_map.h"
#include "register_set.h"
#include "report.h"
#include "report_live.h"
#include "sweep_table.h"
#include "text_lines.h"

static void text_read(uint32_t reg, uint8_t data)
{
    output("\nFE READ Reg=0x%04X Data=%02X\n", static_cast<unsigned>(reg),
           static_cast<unsigned>(data));
    print_fields(reg, data);
}

static void text_read_failed(uint32_t /*reg*/, int32_t status)
{
    say_read_failed(status);
}

// The echo reaches a shared pipe or file before any error line does, and
// before the card: a write that nobody would see is not made.
static int text_writing(uint32_t reg, uint32_t value)
{
    output("\nFE WRITE Reg=0x%04X Data=%02X\n", static_cast<unsigned>(reg),
           static_cast<unsigned>(value));
    print_fields(reg, static_cast<uint8_t>(value & 0xFFU));
    return output_flush() != 0 ? -1 : 0;
}

static void text_written(uint32_t /*reg*/, uint32_t /*value*/, int32_t status)
{
    if (status != 0)
        say_write_failed(status);
}

static void text_verified(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask, int match)
{
    if (!match)
        say_verify_failed(reg, data, value, mask);
}

// Only the last read of a wait is shown, not one line per poll.
static void text_waited(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask,
                        uint64_t waited_ms, int match, int shown)
{
    if (!shown)
        text_read(reg, data);
    if (!match)
        say_wait_failed(reg, data, value, mask, waited_ms);
}

static void text_table(const sweep &s)
{
    sweep_print(s);
}

// A save is nothing but a register set, so that it goes to a file as it is.
static void text_save_start(uint32_t first, uint32_t last)
{
    output("# feregtool %s span %d chan %d registers 0x%04X-0x%04X\n", FEREGTOOL_VERSION,
           static_cast<int>(fe_reg_run.channel.span), static_cast<int>(fe_reg_run.channel.chan),
           static_cast<unsigned>(first), static_cast<unsigned>(last));
}

static void text_saved(uint32_t reg, uint8_t data)
{
    print_set_line(reg, data, 0xFF);
}

static void text_save_failed(uint32_t reg, int32_t status)
{
    output("# 0x%04X read failed %i\n", static_cast<unsigned>(reg), static_cast<int>(status));
}

static void text_not_read(uint32_t reg)
{
    print_not_read(reg);
}

static void text_compare_start()
{
    output("\n");
}

static void text_diff(const register_entry &e, uint8_t card, int32_t status, uint8_t bits)
{
    if (status != 0)
        output("FE DIFF Reg=0x%04X File=%02X Card=XX", static_cast<unsigned>(e.reg),
               static_cast<unsigned>(e.value));
    else
        output("FE DIFF Reg=0x%04X File=%02X Card=%02X", static_cast<unsigned>(e.reg),
               static_cast<unsigned>(e.value), static_cast<unsigned>(card));
    // The line's mask, when it has one.
    if (e.mask != 0xFF)
        output(" Mask=%02X", static_cast<unsigned>(e.mask));
    output("\n");
    if (status == 0)
        print_field_diff(e.reg, e.value, card, bits);
}

static void text_compared(uint32_t registers, uint32_t differ, uint32_t unread, uint32_t skipped)
{
    output("FE COMPARE Registers=%lu Differ=%lu Unread=%lu", static_cast<unsigned long>(registers),
           static_cast<unsigned long>(differ), static_cast<unsigned long>(unread));
    if (given_map != nullptr)
        output(" Skipped=%lu", static_cast<unsigned long>(skipped));
    output("\n");
}

static void text_loaded(uint32_t registers, uint32_t written, uint32_t skipped)
{
    if (given_map != nullptr)
        output("FE LOAD Registers=%lu Written=%lu Skipped=%lu\n",
               static_cast<unsigned long>(registers), static_cast<unsigned long>(written),
               static_cast<unsigned long>(skipped));
}

void print_change_line(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms, const char *end)
{
    output("FE CHANGE Reg=0x%04X Old=%02X New=%02X At=%lu.%03lu%s", static_cast<unsigned>(reg),
           static_cast<unsigned>(old), static_cast<unsigned>(now),
           static_cast<unsigned long>(ms / 1000U), static_cast<unsigned long>(ms % 1000U), end);
}

static void text_change(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms)
{
    print_change_line(reg, old, now, ms, "\n");
    print_field_diff(reg, old, now, 0xFF);
}

static void text_swept(uint32_t /*sweeps*/, uint32_t /*changes*/, uint64_t /*ms*/) {}

static void text_watched(uint32_t registers, uint32_t sweeps, uint32_t changes)
{
    output("FE WATCH Registers=%lu Sweeps=%lu Changes=%lu\n", static_cast<unsigned long>(registers),
           static_cast<unsigned long>(sweeps), static_cast<unsigned long>(changes));
}

static void text_open_failed(int32_t span, int32_t chan, int32_t fd)
{
    output("Failed to open file descriptor\n");
    say_open_failed(span, chan, fd);
}

static void text_decoded(const register_set &set)
{
    for (uint32_t i = 0; i < set.count; i++)
        print_set_line(set.entries[i].reg, set.entries[i].value, set.entries[i].mask);
}

static void text_refused() {}

static void text_version()
{
    output("%s %s\n", FEREGTOOL_NAME, FEREGTOOL_VERSION);
    char path[4096];
    if (card_library_path(path, sizeof path) == 0) {
        // A folder's name may hold control bytes: shown as \xHH.
        output("card library: %s\n", escaped(path, escape_mode::terminal).c_str());
    } else {
        output("card library: not known\n");
    }
}

static void text_usage(const char *text)
{
    output("%s", text);
}

// The text lines, one function of this file for each member.
class text_format : public report_format
{
  public:
    void read(uint32_t reg, uint8_t data) const override
    {
        text_read(reg, data);
    }
    void read_failed(uint32_t reg, int32_t status) const override
    {
        text_read_failed(reg, status);
    }
    int writing(uint32_t reg, uint32_t value) const override
    {
        return text_writing(reg, value);
    }
    void written(uint32_t reg, uint32_t value, int32_t status) const override
    {
        text_written(reg, value, status);
    }
    void verified(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask,
                  int match) const override
    {
        text_verified(reg, data, value, mask, match);
    }
    void waited(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask, uint64_t waited_ms,
                int match, int shown) const override
    {
        text_waited(reg, data, value, mask, waited_ms, match, shown);
    }
    void table(const sweep &s) const override
    {
        text_table(s);
    }
    void save_start(uint32_t first, uint32_t last) const override
    {
        text_save_start(first, last);
    }
    void saved(uint32_t reg, uint8_t data) const override
    {
        text_saved(reg, data);
    }
    void save_failed(uint32_t reg, int32_t status) const override
    {
        text_save_failed(reg, status);
    }
    void not_read(uint32_t reg) const override
    {
        text_not_read(reg);
    }
    void compare_start() const override
    {
        text_compare_start();
    }
    void diff(const register_entry &e, uint8_t card, int32_t status, uint8_t bits) const override
    {
        text_diff(e, card, status, bits);
    }
    void compared(uint32_t registers, uint32_t differ, uint32_t unread,
                  uint32_t skipped) const override
    {
        text_compared(registers, differ, unread, skipped);
    }
    void loaded(uint32_t registers, uint32_t written, uint32_t skipped) const override
    {
        text_loaded(registers, written, skipped);
    }
    void watch_start(const sweep &s) const override
    {
        text_table(s);
    }
    void change(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms) const override
    {
        text_change(reg, old, now, ms);
    }
    void swept(uint32_t sweeps, uint32_t changes, uint64_t ms) const override
    {
        text_swept(sweeps, changes, ms);
    }
    void watched(uint32_t registers, uint32_t sweeps, uint32_t changes) const override
    {
        text_watched(registers, sweeps, changes);
    }
    void stopped(uint32_t line, uint32_t done, uint32_t steps) const override
    {
        say_stopped(line, done, steps);
    }
    void interrupted(const char *keyword, uint32_t reg, uint32_t done,
                     uint32_t registers) const override
    {
        say_interrupted(keyword, reg, done, registers);
    }
    void open_failed(int32_t span, int32_t chan, int32_t fd) const override
    {
        text_open_failed(span, chan, fd);
    }
    void plan(const run &r) const override
    {
        print_plan(r);
    }
    void decoded(const register_set &set) const override
    {
        text_decoded(set);
    }
    void refused() const override
    {
        text_refused();
    }
    void version() const override
    {
        text_version();
    }
    void usage(const char *text) const override
    {
        text_usage(text);
    }
};

const text_format text_lines{};
const report_format &report_text = text_lines;

// A watch at a terminal keeps its table in place (report_live.cpp); all
// else it reports as text.
class live_format : public text_format
{
  public:
    void watch_start(const sweep &s) const override
    {
        live_watch_start(s);
    }
    void change(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms) const override
    {
        live_change(reg, old, now, ms);
    }
    void swept(uint32_t sweeps, uint32_t changes, uint64_t ms) const override
    {
        live_swept(sweeps, changes, ms);
    }
    void watched(uint32_t registers, uint32_t sweeps, uint32_t changes) const override
    {
        live_watched(registers, sweeps, changes);
    }
};

const live_format live_table{};
const report_format &report_live = live_table;
