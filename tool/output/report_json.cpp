// JSON Lines for programs: one object a result, standard output holding
// nothing else. What a person needs still goes to standard error.
#include <cstdio>
#include <cstring>

#include "card_library.h"
#include "fe_reg.h"
#include "json.h"
#include "operations.h"
#include "output.h"
#include "register_map.h"
#include "register_set.h"
#include "report.h"
#include "sweep_table.h"

// With a map, what it says of a register: its name, and, given a byte,
// its fields under mask, each as the map names its value or as a number.
static void register_details(uint32_t reg, const uint8_t *byte, uint8_t mask)
{
    const map_register *r = given_register(reg);
    if (r == nullptr)
        return;
    json_string("name", map_text(*given_map, r->name));
    if (byte == nullptr)
        return;
    const map_field *fields = map_fields(*given_map, *r);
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
        const char *name = map_value_name(*given_map, f, value);
        if (name != nullptr)
            json_string(map_text(*given_map, f.name), name);
        else
            json_integer(map_text(*given_map, f.name), value);
    }
    if (open)
        json_close();
}

static void register_object(const char *type, uint32_t reg)
{
    json_begin(type);
    json_integer("reg", reg);
}

static void json_read(uint32_t reg, uint8_t data)
{
    register_object("read", reg);
    json_integer("data", data);
    register_details(reg, &data, 0xFF);
    json_end();
}

static void read_error(uint32_t reg, int32_t status)
{
    register_object("read", reg);
    json_integer("error", status);
    register_details(reg, nullptr, 0xFF);
    json_end();
}

static void json_read_failed(uint32_t reg, int32_t status)
{
    read_error(reg, status);
    say_read_failed(status);
}

// The write's object follows the write, whose status it holds: what is
// printed so far goes out first, and a write is made only while someone
// reads it.
static int json_writing(uint32_t /*reg*/, uint32_t /*value*/)
{
    return output_flush() != 0 || output_unwritable() ? -1 : 0;
}

static void json_written(uint32_t reg, uint32_t value, int32_t status)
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

static void json_verified(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask, int match)
{
    check_object("verify", reg, data, value, mask, match);
    register_details(reg, &data, 0xFF);
    json_end();
    if (!match)
        say_verify_failed(reg, data, value, mask);
}

static void json_waited(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask,
                        uint64_t waited_ms, int match, int shown)
{
    if (!shown)
        json_read(reg, data);
    check_object("wait", reg, data, value, mask, match);
    json_integer("waited_ms", static_cast<long long>(waited_ms));
    register_details(reg, &data, 0xFF);
    json_end();
    if (!match)
        say_wait_failed(reg, data, value, mask, waited_ms);
}

static void json_not_read(uint32_t reg)
{
    register_object("read", reg);
    json_string("skipped", "rclr");
    register_details(reg, nullptr, 0xFF);
    json_end();
}

static void json_table(const sweep &s)
{
    for (uint64_t reg = s.first; reg <= s.last; reg++) {
        auto at = static_cast<uint32_t>(reg);
        uint32_t i = at - s.first;
        if (s.cell[i] == cell_read)
            json_read(at, s.data[i]);
        else if (s.cell[i] == cell_failed)
            read_error(at, s.status[i]);
        else
            json_not_read(at);
    }
}

static void json_save_start(uint32_t /*first*/, uint32_t /*last*/) {}

static void json_compare_start() {}

static void json_diff(const register_entry &e, uint8_t card, int32_t status, uint8_t bits)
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

static void json_compared(uint32_t registers, uint32_t differ, uint32_t unread, uint32_t skipped)
{
    json_begin("compare");
    json_integer("registers", registers);
    json_integer("differ", differ);
    json_integer("unread", unread);
    json_integer("skipped", skipped);
    json_end();
}

static void json_loaded(uint32_t registers, uint32_t written, uint32_t skipped)
{
    json_begin("load");
    json_integer("registers", registers);
    json_integer("written", written);
    json_integer("skipped", skipped);
    json_end();
}

static void json_change(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms)
{
    register_object("change", reg);
    json_integer("old", old);
    json_integer("new", now);
    json_seconds("at", ms);
    register_details(reg, &now, 0xFF);
    json_end();
}

static void json_swept(uint32_t /*sweeps*/, uint32_t /*changes*/, uint64_t /*ms*/) {}

static void json_watched(uint32_t registers, uint32_t sweeps, uint32_t changes)
{
    json_begin("watch");
    json_integer("registers", registers);
    json_integer("sweeps", sweeps);
    json_integer("changes", changes);
    json_end();
}

static void json_stopped(uint32_t line, uint32_t done, uint32_t steps)
{
    // The run's own object: it belongs to no step.
    report_step(0);
    json_begin("stopped");
    json_integer("line", line);
    json_integer("done", done);
    json_integer("steps", steps);
    json_end();
    say_stopped(line, done, steps);
}

static void json_interrupted(const char *keyword, uint32_t reg, uint32_t done, uint32_t registers)
{
    json_begin("stopped");
    json_string("operation", keyword);
    json_integer("reg", reg);
    json_integer("done", done);
    json_integer("registers", registers);
    json_end();
    say_interrupted(keyword, reg, done, registers);
}

static void json_open_failed(int32_t span, int32_t chan, int32_t fd)
{
    json_begin("error");
    json_string("function", "open");
    json_integer("span", span);
    json_integer("chan", chan);
    json_end();
    output_flush();
    fputs("Failed to open file descriptor\n", stderr);
    say_open_failed(span, chan, fd);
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

static void json_plan(const run &r)
{
    for (uint32_t i = 0; i < step_count(r); i++) {
        const step &s = r.steps[i];
        const operation_row &row = operation_of(s.op);
        report_step(i + 1);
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
    report_step(0);
}

static void json_decoded(const register_set &set)
{
    for (uint32_t i = 0; i < set.count; i++) {
        const register_entry &e = set.entries[i];
        register_object("register", e.reg);
        json_integer("data", e.value);
        if (e.mask != 0xFF)
            json_integer("mask", e.mask);
        register_details(e.reg, &e.value, e.mask);
        json_end();
    }
}

static void json_refused()
{
    json_begin("refused");
    json_end();
}

static void json_version()
{
    json_begin("version");
    json_string("version", FEREGTOOL_VERSION);
    char path[4096];
    if (card_library_path(path, sizeof path) == 0)
        json_string("card_library", path);
    json_end();
}

static void json_usage(const char *text)
{
    output_flush();
    fputs(text, stderr);
}

// JSON Lines, one function of this file for each member.
class json_format : public report_format
{
  public:
    void read(uint32_t reg, uint8_t data) const override
    {
        json_read(reg, data);
    }
    void read_failed(uint32_t reg, int32_t status) const override
    {
        json_read_failed(reg, status);
    }
    int writing(uint32_t reg, uint32_t value) const override
    {
        return json_writing(reg, value);
    }
    void written(uint32_t reg, uint32_t value, int32_t status) const override
    {
        json_written(reg, value, status);
    }
    void verified(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask,
                  int match) const override
    {
        json_verified(reg, data, value, mask, match);
    }
    void waited(uint32_t reg, uint8_t data, uint32_t value, uint32_t mask, uint64_t waited_ms,
                int match, int shown) const override
    {
        json_waited(reg, data, value, mask, waited_ms, match, shown);
    }
    void table(const sweep &s) const override
    {
        json_table(s);
    }
    void save_start(uint32_t first, uint32_t last) const override
    {
        json_save_start(first, last);
    }
    void saved(uint32_t reg, uint8_t data) const override
    {
        json_read(reg, data);
    }
    void save_failed(uint32_t reg, int32_t status) const override
    {
        read_error(reg, status);
    }
    void not_read(uint32_t reg) const override
    {
        json_not_read(reg);
    }
    void compare_start() const override
    {
        json_compare_start();
    }
    void diff(const register_entry &e, uint8_t card, int32_t status, uint8_t bits) const override
    {
        json_diff(e, card, status, bits);
    }
    void compared(uint32_t registers, uint32_t differ, uint32_t unread,
                  uint32_t skipped) const override
    {
        json_compared(registers, differ, unread, skipped);
    }
    void loaded(uint32_t registers, uint32_t written, uint32_t skipped) const override
    {
        json_loaded(registers, written, skipped);
    }
    void watch_start(const sweep &s) const override
    {
        json_table(s);
    }
    void change(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms) const override
    {
        json_change(reg, old, now, ms);
    }
    void swept(uint32_t sweeps, uint32_t changes, uint64_t ms) const override
    {
        json_swept(sweeps, changes, ms);
    }
    void watched(uint32_t registers, uint32_t sweeps, uint32_t changes) const override
    {
        json_watched(registers, sweeps, changes);
    }
    void stopped(uint32_t line, uint32_t done, uint32_t steps) const override
    {
        json_stopped(line, done, steps);
    }
    void interrupted(const char *keyword, uint32_t reg, uint32_t done,
                     uint32_t registers) const override
    {
        json_interrupted(keyword, reg, done, registers);
    }
    void open_failed(int32_t span, int32_t chan, int32_t fd) const override
    {
        json_open_failed(span, chan, fd);
    }
    void plan(const run &r) const override
    {
        json_plan(r);
    }
    void decoded(const register_set &set) const override
    {
        json_decoded(set);
    }
    void refused() const override
    {
        json_refused();
    }
    void version() const override
    {
        json_version();
    }
    void usage(const char *text) const override
    {
        json_usage(text);
    }
};

const json_format json_lines{};
const report_format &report_json = json_lines;
