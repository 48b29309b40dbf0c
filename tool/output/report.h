// What a run reports, in the format that its command line chose: the text
// lines that people read (report_text.cpp), JSON Lines for programs
// (report_json.cpp), or, for a watch at a terminal, a table kept on the
// screen (report_live.cpp). The operations say what happened, here; the
// format says how. Standard error keeps its text lines in every format.
#ifndef REPORT_H
#define REPORT_H

#include <cstdint>
#include <memory>

struct channel_diff;
struct channel_id;
struct register_entry;
struct register_map;
struct register_set;
struct run;
struct sweep;

// Every format answers each of these: a member left out does not compile.
class report_format
{
  public:
    virtual ~report_format() = default;
    // A register read, and a read that failed with the library's status.
    virtual void read(uint32_t reg, uint8_t data) const = 0;
    virtual void read_failed(uint32_t reg, int32_t status) const = 0;
    // Before a write of value's low byte: 0 to make it, -1 when what is
    // reported is lost (nobody would see the write, which is not made).
    virtual int writing(uint32_t reg, uint32_t value) const = 0;
    // After it: 0, or the library's status.
    virtual void written(uint32_t reg, uint32_t value, int32_t status) const = 0;
    // After the read of a verify or of the end of a wait; match: whether
    // its bits under mask are value's, as the operation found.
    virtual void verified(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask,
                          int match) const = 0;
    // shown: the read was printed already, as a read-clear register's.
    virtual void waited(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask,
                        uint64_t waited_ms, int match, int shown) const = 0;
    // A sweep as read: a dump's, or the first of a watch.
    virtual void table(const sweep &s) const = 0;
    // A save: its start, and each register of it.
    virtual void save_start(const channel_id &at, uint32_t first, uint32_t last) const = 0;
    virtual void saved(uint32_t reg, uint8_t data) const = 0;
    virtual void save_failed(uint32_t reg, int32_t status) const = 0;
    // A register that a sweep does not read, as the map calls it rclr.
    virtual void not_read(uint32_t reg) const = 0;
    // A compare: its start, each line that differs (status 0 with the card's
    // byte, else the failed read's status), and its counts.
    virtual void compare_start() const = 0;
    virtual void diff(const register_entry &e, uint8_t card, int32_t status,
                      uint8_t bits) const = 0;
    virtual void compared(uint32_t registers, uint32_t differ, uint32_t unread,
                          uint32_t skipped) const = 0;
    // A load that wrote every line it was to write.
    virtual void loaded(uint32_t registers, uint32_t written, uint32_t skipped) const = 0;
    // A watch: its first sweep, each change seen, the end of each sweep,
    // and its counts.
    virtual void watch_start(const sweep &s) const = 0;
    virtual void change(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms) const = 0;
    virtual void swept(uint32_t sweeps, uint32_t changes, uint64_t ms) const = 0;
    virtual void watched(uint32_t registers, uint32_t sweeps, uint32_t changes) const = 0;
    // A sequence stopped before its step of that line, done steps done.
    virtual void stopped(uint32_t line, uint32_t done, uint32_t steps) const = 0;
    // A command line's step cut by an interruption before reg, done of
    // its registers done.
    virtual void interrupted(const char *keyword, uint32_t reg, uint32_t done,
                             uint32_t registers) const = 0;
    // The card library refused to open the channel: fd is what the open
    // returned.
    virtual void open_failed(int32_t span, int32_t chan, int32_t fd) const = 0;
    // A run over several channels: the results of the channel at follow,
    // under a heading line where heading is set (not for a diff, whose
    // results come across the channels at the end); nullptr: the results
    // that follow are the whole run's. At the end, how many channels the
    // run had, and how their runs ended.
    virtual void channel(const channel_id *at, int heading) const = 0;
    virtual void channels(uint32_t count, uint32_t done, uint32_t failed,
                          uint32_t unexpected) const = 0;
    // A diff across channels, once every channel was read.
    virtual void diff_across(const channel_diff &d) const = 0;
    // A backup made, of registers registers, before a run's first write;
    // and a dry run's plan of one.
    virtual void backup(const char *file, uint32_t registers) const = 0;
    virtual void backup_plan(const char *file, uint32_t registers) const = 0;
    // A dry run's plan; a set decoded by the map.
    virtual void plan(const run &r) const = 0;
    virtual void decoded(const register_set &set) const = 0;
    // The register set of the map's reset values.
    virtual void reset_values(const register_map &map) const = 0;
    // A command line or a file it names was refused, as standard error says.
    virtual void refused() const = 0;
    // --version.
    virtual void version() const = 0;
    // The usage line of a command line refused: for people, who read it on
    // standard output in text, on standard error beside JSON.
    virtual void usage(const char *text) const = 0;

  protected:
    report_format() = default;
    report_format(const report_format &) = default;
    report_format &operator=(const report_format &) = default;
};

// The formats, each made for the run r, whose results it reports: the map
// gives registers their names and fields (nullptr: the run has none).
std::unique_ptr<report_format> report_text(const register_map *map, const run &r);
std::unique_ptr<report_format> report_json(const register_map *map, const run &r);
std::unique_ptr<report_format> report_live(const register_map *map, const run &r);

// The format of the run r: JSON when json is set; otherwise, when watch is
// set and standard output is a terminal that can keep a table in place
// (TERM not dumb), the live table; otherwise text.
std::unique_ptr<report_format> report_choose(int json, int watch, const register_map *map,
                                             const run &r);

// The step of a sequence whose results follow (from 1), or 0.
void report_step(uint32_t step);

#endif
