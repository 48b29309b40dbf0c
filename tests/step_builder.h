// The step a test expects, stated by its operation and the operands it
// names (expect(operation::dump).reg(0x20).last(0x2F)), every other field
// 0; and the fields in which a step read differs from it.
#ifndef STEP_BUILDER_H
#define STEP_BUILDER_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fe_reg.h"
#include "step.h"

struct step_builder {
    step s;
    step_builder &line(uint32_t v) noexcept
    {
        s.line = v;
        return *this;
    }
    step_builder &reg(uint32_t v) noexcept
    {
        s.reg = v;
        return *this;
    }
    step_builder &last(uint32_t v) noexcept
    {
        s.last = v;
        return *this;
    }
    step_builder &value(uint32_t v) noexcept
    {
        s.value = v;
        return *this;
    }
    step_builder &mask(uint32_t v) noexcept
    {
        s.mask = v;
        return *this;
    }
    step_builder &duration(uint32_t v) noexcept
    {
        s.duration = v;
        return *this;
    }
    step_builder &interval(uint32_t v) noexcept
    {
        s.interval = v;
        return *this;
    }
    step_builder &file(const char *v) noexcept
    {
        s.file = v;
        return *this;
    }
    // A builder reads as its step.
    operator step() const noexcept
    {
        return s;
    }
};

inline step_builder expect(operation op) noexcept
{
    step_builder b{};
    b.s.op = op;
    return b;
}

// One field's difference, "name got/want" (hexadecimal), added to *out.
inline void add_difference(std::string *out, const char *name, uint32_t got, uint32_t want)
{
    if (got == want)
        return;
    char text[64];
    snprintf(text, sizeof text, " %s %lX/%lX", name, static_cast<unsigned long>(got),
             static_cast<unsigned long>(want));
    *out += text;
}

// The fields in which got differs from want, each "name got/want", or ""
// when none does: the operation, the line, every operand, the file by its
// text, and how many registers its set holds.
inline std::string step_differences(const step &got, const step &want)
{
    std::string out;
    add_difference(&out, "op", static_cast<uint32_t>(got.op), static_cast<uint32_t>(want.op));
    add_difference(&out, "line", got.line, want.line);
    add_difference(&out, "reg", got.reg, want.reg);
    add_difference(&out, "last", got.last, want.last);
    add_difference(&out, "value", got.value, want.value);
    add_difference(&out, "mask", got.mask, want.mask);
    add_difference(&out, "duration", got.duration, want.duration);
    add_difference(&out, "interval", got.interval, want.interval);
    add_difference(&out, "set", got.set.count, want.set.count);
    if ((got.file == nullptr) != (want.file == nullptr) ||
        (got.file != nullptr && want.file != nullptr && strcmp(got.file, want.file) != 0))
        out += std::string(" file \"") + (got.file != nullptr ? got.file : "(none)") + "\"/\"" +
               (want.file != nullptr ? want.file : "(none)") + "\"";
    return out;
}

// What a reader is given to write into, so that a test sees whether it was
// touched: every field 7, the file a text of its own.
const char untouched_file[] = "untouched";
const fe_reg_req untouched_request{7, 7, 7, 7, 7};
const channel_id untouched_channel{7, 7};
inline step untouched_step() noexcept
{
    return expect(operation::run)
        .line(7)
        .reg(7)
        .last(7)
        .value(7)
        .mask(7)
        .duration(7)
        .interval(7)
        .file(untouched_file);
}

// The same of what a command line sets of fe_reg_request, and its channel.
inline std::string request_differences(const fe_reg_req &got, const channel_id &got_channel,
                                       const fe_reg_req &want, const channel_id &want_channel)
{
    std::string out;
    add_difference(&out, "do_read", static_cast<uint32_t>(got.do_read),
                   static_cast<uint32_t>(want.do_read));
    add_difference(&out, "read_reg", got.read_reg, want.read_reg);
    add_difference(&out, "do_write", static_cast<uint32_t>(got.do_write),
                   static_cast<uint32_t>(want.do_write));
    add_difference(&out, "write_reg", got.write_reg, want.write_reg);
    add_difference(&out, "write_value", got.write_value, want.write_value);
    add_difference(&out, "span", static_cast<uint32_t>(got_channel.span),
                   static_cast<uint32_t>(want_channel.span));
    add_difference(&out, "chan", static_cast<uint32_t>(got_channel.chan),
                   static_cast<uint32_t>(want_channel.chan));
    return out;
}

#endif
