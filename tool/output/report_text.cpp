// The text lines that people read, as the tool has always printed them.
#include <cstring>
#include <memory>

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
#include "say.h"
#include "sweep_table.h"
#include "text_lines.h"

// The text lines. What they say of registers by name comes from the run's
// map; a save names the run's channel, and a stopped sequence its file.
class text_format : public report_format
{
  public:
    // Keeps a reference to r, so the run must outlive this format; map may be null, in which case
    // compared() leaves out Skipped and loaded() prints nothing.
    text_format(const register_map *map, const run &r) : map_(map), run_(r) {}
    void read(uint32_t reg, uint8_t data) const override;
    void read_failed(uint32_t reg, int32_t status) const override;
    int writing(uint32_t reg, uint32_t value) const override;
    void written(uint32_t reg, uint32_t value, int32_t status) const override;
    void verified(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask,
                  int match) const override;
    void waited(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask, uint64_t waited_ms,
                int match, int shown) const override;
    void table(const sweep &s) const override;
    void save_start(const channel_id &at, uint32_t first, uint32_t last) const override;
    void saved(uint32_t reg, uint8_t data) const override;
    void save_failed(uint32_t reg, int32_t status) const override;
    void not_read(uint32_t reg) const override;
    void compare_start() const override;
    void diff(const register_entry &e, uint8_t card, int32_t status, uint8_t bits) const override;
    void compared(uint32_t registers, uint32_t differ, uint32_t unread,
                  uint32_t skipped) const override;
    void loaded(uint32_t registers, uint32_t written, uint32_t skipped) const override;
    void watch_start(const sweep &s) const override;
    void change(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms) const override;
    void swept(uint32_t sweeps, uint32_t changes, uint64_t ms) const override;
    void watched(uint32_t registers, uint32_t sweeps, uint32_t changes) const override;
    void stopped(uint32_t line, uint32_t done, uint32_t steps) const override;
    void interrupted(const char *keyword, uint32_t reg, uint32_t done,
                     uint32_t registers) const override;
    void open_failed(int32_t span, int32_t chan, int32_t fd) const override;
    void channel(const channel_id *at, int heading) const override;
    void channels(uint32_t count, uint32_t done, uint32_t failed,
                  uint32_t unexpected) const override;
    void diff_across(const channel_diff &d) const override;
    void backup(const char *file, uint32_t registers) const override;
    void backup_plan(const char *file, uint32_t registers) const override;
    void plan(const run &r) const override;
    void decoded(const register_set &set) const override;
    void reset_values(const register_map &map) const override;
    void refused() const override;
    void version() const override;
    void usage(const char *text) const override;

  protected:
    // May be null: every use either checks it or hands it to a print helper along with the
    // register.
    const register_map *map_;
    const run &run_;
};

void text_format::read(uint32_t reg, uint8_t data) const
{
    // The leading newline sets each read's block apart from whatever was printed before it; the
    // decoded fields follow under the header.
    output("\nFE READ Reg=0x%04X Data=%02X\n", static_cast<unsigned>(reg),
           static_cast<unsigned>(data));
    print_fields(map_, reg, data);
}

void text_format::read_failed(uint32_t /*reg*/, int32_t status) const
{
    say_read_failed(status);
}

// The echo reaches a shared pipe or file before any error line does, and
// before the card: a write that nobody would see is not made.
int text_format::writing(uint32_t reg, uint32_t value) const
{
    output("\nFE WRITE Reg=0x%04X Data=%02X\n", static_cast<unsigned>(reg),
           static_cast<unsigned>(value));
    // The header prints the whole value, but the fields see only its low byte: value 0x1A5 prints
    // Data=1A5 while the fields decode 0xA5.
    print_fields(map_, reg, static_cast<uint8_t>(value & 0xFFU));
    // A failed flush yields -1 and a successful one 0, so the caller learns whether the echo got
    // out.
    return output_flush() != 0 ? -1 : 0;
}

void text_format::written(uint32_t /*reg*/, uint32_t /*value*/, int32_t status) const
{
    // A zero status is success and prints nothing; only failures reach standard error wording.
    if (status != 0)
        say_write_failed(status);
}

void text_format::verified(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask,
                           int match) const
{
    // A match prints nothing, so a passing verify leaves no line of its own.
    if (!match)
        say_verify_failed(reg, data, value, mask);
}

// Only the last read of a wait is shown, not one line per poll.
void text_format::waited(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask,
                         uint64_t waited_ms, int match, int shown) const
{
    // When shown is zero, the wait's last read has not been printed yet, so it is printed here,
    // before any failure line about it.
    if (!shown)
        read(reg, data);
    if (!match)
        say_wait_failed(reg, data, value, mask, waited_ms);
}

// A save is nothing but a register set, so that it goes to a file as it is.
void text_format::save_start(const channel_id &at, uint32_t first, uint32_t last) const
{
    // Register bounds above 0xFFFF print with more than four hex digits, since %04X only sets a
    // minimum width.
    output("# feregtool %s span %d chan %d registers 0x%04X-0x%04X\n", FEREGTOOL_VERSION,
           static_cast<int>(at.span), static_cast<int>(at.chan), static_cast<unsigned>(first),
           static_cast<unsigned>(last));
}

void text_format::saved(uint32_t reg, uint8_t data) const
{
    // A mask of 0xFF covers the full byte, because a save records each register whole.
    print_set_line(map_, reg, data, 0xFF);
}

void text_format::save_failed(uint32_t reg, int32_t status) const
{
    // A failed read yields a '#' line, like the heading, in place of the register's set line.
    output("# 0x%04X read failed %i\n", static_cast<unsigned>(reg), static_cast<int>(status));
}

void text_format::not_read(uint32_t reg) const
{
    print_not_read(map_, reg);
}

void text_format::compare_start() const
{
    output("\n");
}

void text_format::diff(const register_entry &e, uint8_t card, int32_t status, uint8_t bits) const
{
    // A nonzero status means the card byte was not read, so Card=XX stands in the line and the
    // field comparison below is skipped.
    if (status != 0)
        output("FE DIFF Reg=0x%04X File=%02X Card=XX", static_cast<unsigned>(e.reg),
               static_cast<unsigned>(e.value));
    else
        output("FE DIFF Reg=0x%04X File=%02X Card=%02X", static_cast<unsigned>(e.reg),
               static_cast<unsigned>(e.value), static_cast<unsigned>(card));
    // The line's mask, when it has one.
    if (e.mask != 0xFF)
        output(" Mask=%02X", static_cast<unsigned>(e.mask));
    // Ends the line whether or not a Mask was added to it.
    output("\n");
    if (status == 0)
        print_field_diff(map_, e.reg, e.value, card, bits);
}

void text_format::compared(uint32_t registers, uint32_t differ, uint32_t unread,
                           uint32_t skipped) const
{
    // Skipped is printed only with a map, since only the map's entries can be skipped.
    output("FE COMPARE Registers=%lu Differ=%lu Unread=%lu", static_cast<unsigned long>(registers),
           static_cast<unsigned long>(differ), static_cast<unsigned long>(unread));
    if (map_ != nullptr)
        output(" Skipped=%lu", static_cast<unsigned long>(skipped));
    output("\n");
}

void text_format::loaded(uint32_t registers, uint32_t written, uint32_t skipped) const
{
    // Without a map there is no load summary at all.
    if (map_ != nullptr)
        output("FE LOAD Registers=%lu Written=%lu Skipped=%lu\n",
               static_cast<unsigned long>(registers), static_cast<unsigned long>(written),
               static_cast<unsigned long>(skipped));
}

// Shared with the live screen's drawing. The time splits ms into seconds and milliseconds: 12345
// prints At=12.345, and 7 prints At=0.007.
void print_change_line(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms, const char *end)
{
    output("FE CHANGE Reg=0x%04X Old=%02X New=%02X At=%lu.%03lu%s", static_cast<unsigned>(reg),
           static_cast<unsigned>(old), static_cast<unsigned>(now),
           static_cast<unsigned long>(ms / 1000U), static_cast<unsigned long>(ms % 1000U), end);
}

void text_format::change(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms) const
{
    // The text form always ends a change with a plain newline.
    print_change_line(reg, old, now, ms, "\n");
    // A mask of 0xFF compares every bit of old against now.
    print_field_diff(map_, reg, old, now, 0xFF);
}

// A sweep's end shows nothing: the changes were shown as they came.
void text_format::swept(uint32_t /*sweeps*/, uint32_t /*changes*/, uint64_t /*ms*/) const {}

void text_format::watched(uint32_t registers, uint32_t sweeps, uint32_t changes) const
{
    // The watch's closing summary; the live format reaches it through plain_ once the table is
    // done.
    output("FE WATCH Registers=%lu Sweeps=%lu Changes=%lu\n", static_cast<unsigned long>(registers),
           static_cast<unsigned long>(sweeps), static_cast<unsigned long>(changes));
}

void text_format::open_failed(int32_t span, int32_t chan, int32_t fd) const
{
    // The generic line comes first, then say_open_failed gives the span, channel and descriptor.
    output("Failed to open file descriptor\n");
    say_open_failed(span, chan, fd);
}

void text_format::channel(const channel_id *at, int heading) const
{
    // The heading is printed only when a channel is given and the caller asks for one.
    if (at != nullptr && heading)
        output("\nFE CHANNEL Span=%ld Chan=%ld\n", static_cast<long>(at->span),
               static_cast<long>(at->chan));
}

void text_format::channels(uint32_t count, uint32_t done, uint32_t failed,
                           uint32_t unexpected) const
{
    output("\nFE CHANNELS Channels=%lu Done=%lu Failed=%lu Unexpected=%lu\n",
           static_cast<unsigned long>(count), static_cast<unsigned long>(done),
           static_cast<unsigned long>(failed), static_cast<unsigned long>(unexpected));
}

void text_format::diff_across(const channel_diff &d) const
{
    // Channels counts the sweeps compared and Differ the registers that differ among them; the
    // per-register detail follows only when that count is nonzero.
    output("\nFE DIFF First=0x%04X Last=0x%04X Channels=%lu Differ=%lu\n",
           static_cast<unsigned>(d.first), static_cast<unsigned>(d.last),
           static_cast<unsigned long>(d.sweeps->size()),
           static_cast<unsigned long>(d.differ.size()));
    if (!d.differ.empty())
        channel_diff_print(d, map_);
}

void text_format::backup(const char *file, uint32_t registers) const
{
    output("\nFE BACKUP File=");
    // The file name goes through the same terminal escaping as the card library path in version(),
    // so its bytes cannot act on the terminal.
    output_text(escaped(file, escape_mode::terminal).c_str());
    output(" Registers=%lu\n", static_cast<unsigned long>(registers));
}

void text_format::backup_plan(const char *file, uint32_t registers) const
{
    output("FE PLAN Backup File=");
    output_text(escaped(file, escape_mode::terminal).c_str());
    output(" Registers=%lu\n", static_cast<unsigned long>(registers));
}

void text_format::reset_values(const register_map &map) const
{
    print_reset_set(map);
}

void text_format::decoded(const register_set &set) const
{
    // Prints every entry in order with its own mask, where saved() always passes 0xFF.
    for (uint32_t i = 0; i < set.count; i++)
        print_set_line(map_, set.entries[i].reg, set.entries[i].value, set.entries[i].mask, 1);
}

// The usage line and standard error have said it all.
void text_format::refused() const {}

void text_format::version() const
{
    output("%s %s\n", FEREGTOOL_NAME, FEREGTOOL_VERSION);
    // card_library_path fills path and returns 0 on success; any other result prints "not known".
    char path[4096];
    if (card_library_path(path, sizeof path) == 0) {
        // A folder's name may hold control bytes: shown as \xHH.
        output("card library: %s\n", escaped(path, escape_mode::terminal).c_str());
    } else {
        output("card library: not known\n");
    }
}

void text_format::usage(const char *text) const
{
    // Passing text through "%s" keeps any '%' in it literal rather than read as a conversion.
    output("%s", text);
}

void text_format::table(const sweep &s) const
{
    // A dump's table and a watch's first sweep print alike.
    sweep_print(s);
}

// A watch's first sweep is a dump's table.
void text_format::watch_start(const sweep &s) const
{
    sweep_print(s);
}

void text_format::stopped(uint32_t line, uint32_t done, uint32_t steps) const
{
    // The run's sequence names the file whose line stopped.
    say_stopped(run_.sequence, line, done, steps);
}

void text_format::interrupted(const char *keyword, uint32_t reg, uint32_t done,
                              uint32_t registers) const
{
    say_interrupted(keyword, reg, done, registers);
}

void text_format::plan(const run &r) const
{
    print_plan(r);
}

// A watch at a terminal keeps its table in place (report_live.cpp); all
// else it reports as text, as plain_ does where the table cannot be kept.
class live_format : public text_format
{
  public:
    // plain_ is a second, separate text_format over the same map and run. The live functions fall
    // back on it rather than on *this: the four overrides below would turn plain.change() on *this
    // back into live_change() and loop, while plain_'s calls stay text_format's own.
    live_format(const register_map *map, const run &r) : text_format(map, r), plain_(map, r) {}
    void watch_start(const sweep &s) const override
    {
        // When the terminal cannot hold the table, this ends up as plain_.watch_start, the usual
        // text table.
        live_watch_start(plain_, s);
    }
    void change(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms) const override
    {
        // Each change is either kept for the live drawing or printed at once through plain_, once
        // the table has been given up.
        live_change(plain_, reg, old, now, ms);
    }
    void swept(uint32_t sweeps, uint32_t changes, uint64_t ms) const override
    {
        // Redraws only after a sweep that changed something, or once a second.
        live_swept(plain_, sweeps, changes, ms);
    }
    void watched(uint32_t registers, uint32_t sweeps, uint32_t changes) const override
    {
        // Ends the live table, prints the kept changes through plain_, and then always prints
        // plain_'s watch summary.
        live_watched(plain_, registers, sweeps, changes);
    }

  private:
    // Holds its own map pointer and run reference, copied from the constructor's arguments.
    text_format plain_;
};

std::unique_ptr<report_format> report_text(const register_map *map, const run &r)
{
    // The caller owns the format through the returned pointer.
    return std::make_unique<text_format>(map, r);
}

std::unique_ptr<report_format> report_live(const register_map *map, const run &r)
{
    // Identical to the text format apart from the four watch members, which keep the table in
    // place.
    return std::make_unique<live_format>(map, r);
}
