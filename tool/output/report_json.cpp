// JSON Lines for programs: one object a result, standard output holding
// nothing else. What a person needs still goes to standard error.
#include <cstdio>
#include <cstring>
#include <memory>

#include "card_library.h"
#include "fe_reg.h"
#include "json.h"
#include "map_index.h"
#include "map_rules.h"
#include "operations.h"
#include "output.h"
#include "register_set.h"
#include "report.h"
#include "say.h"
#include "sweep_table.h"

// JSON Lines. What they say of registers by name comes from the run's map;
// a stopped sequence is named on standard error by its file.
class json_format : public report_format
{
  public:
    json_format(const register_map *map, const run &r) : map_(map), run_(r) {}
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

  private:
    void register_details(uint32_t reg, const uint8_t *byte, uint8_t mask) const;
    void read_error(uint32_t reg, int32_t status) const;

    const register_map *map_;
    const run &run_;
};

// With a map, what it says of a register: its name, and, given a byte,
// its fields under mask, each as the map names its value or as a number.
void json_format::register_details(uint32_t reg, const uint8_t *byte, uint8_t mask) const
{
    const map_register *r = map_register_of(map_, reg);
    if (r == nullptr)
        return;
    json_string("name", map_text(*map_, r->name));
    if (byte == nullptr)
        return;
    const map_field *fields = map_fields(*map_, *r);
    int open = 0;
    for (uint32_t i = 0; i < r->fields; i++) {
        const map_field &f = fields[i];
        uint8_t bits = map_field_mask(f);
        // A field that the mask does not cover whole has no value given.
        if ((bits & ~mask) != 0)
            continue;
        if (!open++)
            json_open("fields");
        auto value = static_cast<uint8_t>((*byte & bits) >> f.low);
        const char *name = map_value_name(*map_, f, value);
        if (name != nullptr)
            json_string(map_text(*map_, f.name), name);
        else
            json_integer(map_text(*map_, f.name), value);
    }
    if (open)
        json_close();
}

static void register_object(const char *type, uint32_t reg)
{
    json_begin(type);
    json_integer("reg", reg);
}

void json_format::read(uint32_t reg, uint8_t data) const
{
    register_object("read", reg);
    json_integer("data", data);
    register_details(reg, &data, 0xFF);
    json_end();
}

// A read that failed: the read's object, with the library's status.
void json_format::read_error(uint32_t reg, int32_t status) const
{
    register_object("read", reg);
    json_integer("error", status);
    register_details(reg, nullptr, 0xFF);
    json_end();
}

void json_format::read_failed(uint32_t reg, int32_t status) const
{
    read_error(reg, status);
    say_read_failed(status);
}

// The longest object of a write: its numbers, its register's name and its
// fields as the map names them.
const size_t json_line_max = 1024;

// The write's object follows the write, whose status it holds: what is
// printed so far goes out first, and a write is made only while someone
// reads it, and once the output has room for its object (a full pipe is
// waited on first; a file under its size limit must have that room), so
// that no write is left without it.
int json_format::writing(uint32_t /*reg*/, uint32_t /*value*/) const
{
    return output_flush() != 0 || output_unwritable() || output_room_for(json_line_max) ||
                   output_wait_room()
               ? -1
               : 0;
}

void json_format::written(uint32_t reg, uint32_t value, int32_t status) const
{
    auto data = static_cast<uint8_t>(value & 0xFFU);
    register_object("write", reg);
    json_integer("value", value);
    json_integer("data", data);
    if (status != 0)
        json_integer("error", status);
    register_details(reg, &data, 0xFF);
    json_end();
    if (status != 0)
        say_write_failed(status);
}

static void check_object(const char *type, uint32_t reg, uint8_t data, uint32_t value,
                         uint32_t mask, int match)
{
    register_object(type, reg);
    json_integer("data", data);
    json_integer("expected", value & mask & 0xFFU);
    json_integer("mask", mask & 0xFFU);
    json_boolean("match", match);
}

void json_format::verified(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask,
                           int match) const
{
    check_object("verify", reg, data, value, mask, match);
    register_details(reg, &data, 0xFF);
    json_end();
    if (!match)
        say_verify_failed(reg, data, value, mask);
}

void json_format::waited(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask,
                         uint64_t waited_ms, int match, int shown) const
{
    if (!shown)
        read(reg, data);
    check_object("wait", reg, data, value, mask, match);
    json_integer("waited_ms", static_cast<long long>(waited_ms));
    register_details(reg, &data, 0xFF);
    json_end();
    if (!match)
        say_wait_failed(reg, data, value, mask, waited_ms);
}

void json_format::not_read(uint32_t reg) const
{
    register_object("read", reg);
    json_string("skipped", "rclr");
    register_details(reg, nullptr, 0xFF);
    json_end();
}

void json_format::table(const sweep &s) const
{
    for (uint64_t reg = s.first; reg <= s.last; reg++) {
        auto at = static_cast<uint32_t>(reg);
        uint32_t i = at - s.first;
        if (s.cell[i] == cell_read)
            read(at, s.data[i]);
        else if (s.cell[i] == cell_failed)
            read_error(at, s.status[i]);
        else
            not_read(at);
    }
}

// A save's registers are read objects; it has no heading.
void json_format::save_start(const channel_id & /*at*/, uint32_t /*first*/, uint32_t /*last*/) const
{
}

void json_format::compare_start() const {}

void json_format::diff(const register_entry &e, uint8_t card, int32_t status, uint8_t bits) const
{
    register_object("diff", e.reg);
    json_integer("file", e.value);
    if (status == 0)
        json_integer("card", card);
    else
        json_integer("error", status);
    json_integer("mask", e.mask);
    // The fields that the bits compared cover whole: the line gives no
    // value for another.
    register_details(e.reg, status == 0 ? &card : nullptr, bits);
    json_end();
}

void json_format::compared(uint32_t registers, uint32_t differ, uint32_t unread,
                           uint32_t skipped) const
{
    json_begin("compare");
    json_integer("registers", registers);
    json_integer("differ", differ);
    json_integer("unread", unread);
    json_integer("skipped", skipped);
    json_end();
}

void json_format::loaded(uint32_t registers, uint32_t written, uint32_t skipped) const
{
    json_begin("load");
    json_integer("registers", registers);
    json_integer("written", written);
    json_integer("skipped", skipped);
    json_end();
}

void json_format::change(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms) const
{
    register_object("change", reg);
    json_integer("old", old);
    json_integer("new", now);
    json_seconds("at", ms);
    register_details(reg, &now, 0xFF);
    json_end();
}

// Each change was an object as it came; a sweep's end is none.
void json_format::swept(uint32_t /*sweeps*/, uint32_t /*changes*/, uint64_t /*ms*/) const {}

void json_format::watched(uint32_t registers, uint32_t sweeps, uint32_t changes) const
{
    json_begin("watch");
    json_integer("registers", registers);
    json_integer("sweeps", sweeps);
    json_integer("changes", changes);
    json_end();
}

void json_format::stopped(uint32_t line, uint32_t done, uint32_t steps) const
{
    // The run's own object: it belongs to no step.
    json_set_step(0);
    json_begin("stopped");
    json_integer("line", line);
    json_integer("done", done);
    json_integer("steps", steps);
    json_end();
    say_stopped(run_.sequence, line, done, steps);
}

void json_format::interrupted(const char *keyword, uint32_t reg, uint32_t done,
                              uint32_t registers) const
{
    json_begin("stopped");
    json_string("operation", keyword);
    json_integer("reg", reg);
    json_integer("done", done);
    json_integer("registers", registers);
    json_end();
    say_interrupted(keyword, reg, done, registers);
}

void json_format::open_failed(int32_t span, int32_t chan, int32_t fd) const
{
    // The object names its channel itself, as it always has.
    json_set_channel(nullptr);
    json_begin("error");
    json_string("function", "open");
    json_integer("span", span);
    json_integer("chan", chan);
    json_end();
    say_begins();
    fputs("Failed to open file descriptor\n", stderr);
    say_open_failed(span, chan, fd);
}

void json_format::channel(const channel_id *at, int /*heading*/) const
{
    json_set_channel(at);
}

void json_format::channels(uint32_t count, uint32_t done, uint32_t failed,
                           uint32_t unexpected) const
{
    json_set_channel(nullptr);
    json_begin("channels");
    json_integer("channels", count);
    json_integer("done", done);
    json_integer("failed", failed);
    json_integer("unexpected", unexpected);
    json_end();
}

// The range and the counts, then each register that differs, with each
// channel's byte, the status of a read that failed, or that the channel
// was not opened.
void json_format::diff_across(const channel_diff &d) const
{
    const std::vector<channel_sweep> &sweeps = *d.sweeps;
    json_begin("channel_diff");
    json_integer("first", d.first);
    json_integer("last", d.last);
    json_integer("channels", static_cast<long long>(sweeps.size()));
    json_integer("differ", static_cast<long long>(d.differ.size()));
    json_end();
    for (uint32_t reg : d.differ) {
        register_object("diff", reg);
        register_details(reg, nullptr, 0xFF);
        output(",\"channels\":[");
        for (size_t i = 0; i < sweeps.size(); i++) {
            const channel_sweep &c = sweeps[i];
            output("%s{\"span\":%ld,\"chan\":%ld,", i == 0 ? "" : ",",
                   static_cast<long>(c.channel.span), static_cast<long>(c.channel.chan));
            uint32_t at = reg - c.s.first;
            if (!c.opened)
                output("\"opened\":false}");
            else if (c.s.empty || reg > c.s.last || c.s.cell[at] == cell_not_read)
                output("\"read\":false}");
            else if (c.s.cell[at] == cell_failed)
                output("\"error\":%ld}", static_cast<long>(c.s.status[at]));
            else
                output("\"data\":%u}", static_cast<unsigned>(c.s.data[at]));
        }
        output("]");
        json_end();
    }
}

// A plan's operand, keyed as the text plan names it, in lower case, with
// _ms after a duration's name.
static void plan_operand(const operand &o, const step &s)
{
    char key[32];
    size_t n = 0;
    for (; o.key[n] != '\0' && n + 4 < sizeof key; n++)
        key[n] =
            static_cast<char>(o.key[n] >= 'A' && o.key[n] <= 'Z' ? o.key[n] - 'A' + 'a' : o.key[n]);
    key[n] = '\0';
    switch (o.kind) {
    case operand_kind::reg:
        json_integer(key, s.reg);
        return;
    case operand_kind::last:
        json_integer(key, s.last);
        return;
    case operand_kind::value:
        json_integer(key, s.value & 0xFFU);
        return;
    case operand_kind::mask:
        json_integer(key, s.mask & 0xFFU);
        return;
    case operand_kind::duration:
    case operand_kind::interval:
        memcpy(key + n, "_ms", 4);
        json_integer(key, o.kind == operand_kind::duration ? s.duration : s.interval);
        return;
    case operand_kind::file:
        json_string(key, s.file);
        json_integer("registers", s.set.count);
        return;
    }
}

void json_format::plan(const run &r) const
{
    for (uint32_t i = 0; i < step_count(r); i++) {
        const step &s = r.steps[i];
        const operation_row &row = operation_of(s.op);
        json_set_step(i + 1);
        json_begin("plan");
        json_string("operation", row.keyword);
        int named = 0;
        for (int k = 0; k < row.operands; k++) {
            plan_operand(row.operands_of[k], s);
            named += row.operands_of[k].kind == operand_kind::reg    ? 1
                     : row.operands_of[k].kind == operand_kind::last ? -1
                                                                     : 0;
        }
        // A step of one register carries its name, as its results would;
        // a range's first register does not name the range.
        if (named > 0)
            register_details(s.reg, nullptr, 0);
        if (s.line != 0)
            json_integer("line", s.line);
        json_end();
    }
    json_set_step(0);
}

void json_format::decoded(const register_set &set) const
{
    for (uint32_t i = 0; i < set.count; i++) {
        const register_entry &e = set.entries[i];
        register_object("register", e.reg);
        json_integer("data", e.value);
        if (e.mask != 0xFF)
            json_integer("mask", e.mask);
        register_details(e.reg, &e.value, e.mask);
        const map_register *r = map_register_of(map_, e.reg);
        if (r != nullptr && (r->attributes & map_reset) != 0)
            json_integer("reset", r->reset);
        json_end();
    }
}

void json_format::backup(const char *file, uint32_t registers) const
{
    json_begin("backup");
    json_string("file", file);
    json_integer("registers", registers);
    json_end();
}

void json_format::backup_plan(const char *file, uint32_t registers) const
{
    json_begin("plan");
    json_string("operation", "backup");
    json_string("file", file);
    json_integer("registers", registers);
    json_end();
}

// The lines of the reset set, as --decode gives a set's: each register
// with its reset value and the bits that count.
void json_format::reset_values(const register_map &map) const
{
    for (const reset_line &l : reset_lines(map)) {
        if (l.left_out != nullptr)
            continue;
        register_object("register", l.reg);
        json_integer("data", l.value);
        if (l.mask != 0xFF)
            json_integer("mask", l.mask);
        register_details(l.reg, &l.value, l.mask);
        json_end();
    }
}

void json_format::refused() const
{
    json_begin("refused");
    json_end();
}

void json_format::version() const
{
    json_begin("version");
    json_string("version", FEREGTOOL_VERSION);
    char path[4096];
    if (card_library_path(path, sizeof path) == 0)
        json_string("card_library", path);
    json_end();
}

void json_format::usage(const char *text) const
{
    output_flush();
    fputs(text, stderr);
}

// A save's register that could not be read: a failed read's object.
void json_format::save_failed(uint32_t reg, int32_t status) const
{
    read_error(reg, status);
}

// A save's register is a read's object, as a read's.
void json_format::saved(uint32_t reg, uint8_t data) const
{
    read(reg, data);
}

// A watch's first sweep is a dump's objects.
void json_format::watch_start(const sweep &s) const
{
    table(s);
}

std::unique_ptr<report_format> report_json(const register_map *map, const run &r)
{
    return std::make_unique<json_format>(map, r);
}
