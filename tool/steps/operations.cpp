/*
 * Holds one row per operation, in the enumeration's order: its keyword, operand count and
 * operands, how it uses a file, progress and the request, and the functions that check its
 * operands, refuse what a map forbids, note what it does, perform it, list the registers it
 * writes, and finish a step across channels. operation_of finds a row by indexing, which
 * in_order's static_assert makes sound; operation_named finds one by its command-line keyword. The
 * range and mask checks below complete or refuse a step's operands, filling a refusal.
 */
#include "operations.h"

#include <cstring>

#include "fe_reg.h"
#include "map_checks.h"
#include "map_rules.h"
#include "read_step.h"
#include "refusal.h"
#include "text_lines.h"

// The registers of a range whose last is not given.
static const uint32_t range_default = 256;

// A range: first, and last when given, else 256 registers on from first,
// stopping at the last register there is.
static int check_range(step *s, const int *given, refusal *why)
{
    // given[1] says whether the last register was given. Without it, first 0x10 gives last 0x10F;
    // first 0xFFFFFF80 gives 0x10000007F in 64 bits, which is clamped to 0xFFFFFFFF, so the range
    // stops at the last register rather than wrapping to a small number.
    if (!given[1]) {
        uint64_t last = static_cast<uint64_t>(s->reg) + range_default - 1;
        s->last = last > 0xFFFFFFFFU ? 0xFFFFFFFFU : static_cast<uint32_t>(last);
    }
    // The keyword lets the refusal name the operation whose range was refused.
    const char *keyword = operation_of(s->op).keyword;
    // This must come before the length check: with last below first, last - reg would wrap to a
    // huge unsigned value.
    if (s->last < s->reg) {
        *why = refusal{
            refusal_kind::range_backwards, 0, nullptr, nullptr, nullptr, keyword, 0, nullptr};
        return -1;
    }
    // last - reg is the count less one, so a range of exactly range_max registers passes and one
    // more is refused.
    if (s->last - s->reg >= range_max) {
        *why = refusal{
            refusal_kind::range_too_long, 0, nullptr, nullptr, nullptr, keyword, 0, nullptr};
        return -1;
    }
    return 0;
}

// A check of no bit at all would always pass.
static int check_mask(step *s, const int *given, refusal *why)
{
    // Only the low byte counts, since registers are a byte wide: a mask of 0x100 is refused, and
    // 0x1FF is taken as 0xFF.
    if ((s->mask & 0xFFU) != 0)
        return 0;
    *why = refusal{refusal_kind::word,
                   given[2],
                   "mask",
                   "checks no bit of the byte",
                   nullptr,
                   nullptr,
                   0,
                   nullptr};
    // given[2], the mask operand's entry, goes into the refusal as the word to point at.
    return -1;
}

// What a write or a modify writes: its register.
static void writes_register(const step &s, const register_map * /*map*/,
                            std::vector<uint32_t> *regs)
{
    // A write or modify changes exactly one register, whatever the map says.
    regs->push_back(s.reg);
}

// What a load writes: its set's registers, but those that a load of a
// saved set passes over.
static void writes_set(const step &s, const register_map *map, std::vector<uint32_t> *regs)
{
    for (uint32_t i = 0; i < s.set.count; i++) {
        // A saved set's load passes over the registers that load_skips names, so they are left
        // out; a hand-written set's registers are all listed, since its load writes each.
        if (!(s.set.saved && load_skips(map, s.set.entries[i].reg)))
            regs->push_back(s.set.entries[i].reg);
    }
}

using kind = operand_kind;

// In the order of the enumeration, which a check below holds it to.
static constexpr operation_row rows[] = {
    {operation::read,
     "-fe_reg_read",
     1,
     {{"register", "Reg", "reg", "reg", kind::reg, 0, 0}},
     0,
     0,
     file_use::none,
     progress_unit::none,
     request_use::read,
     0,
     0,
     nullptr,
     nullptr,
     nullptr,
     perform_read,
     nullptr,
     nullptr},
    {operation::write,
     "-fe_reg_write",
     2,
     {{"register", "Reg", "reg", "reg", kind::reg, 0, 0},
      {"value", "Value", "value", "value", kind::value, 0, 0}},
     0,
     0,
     file_use::none,
     progress_unit::none,
     request_use::write,
     0,
     0,
     nullptr,
     refuse_read_only,
     write_notes,
     perform_write,
     writes_register,
     nullptr},
    {operation::dump,
     "-fe_reg_dump",
     2,
     {{"first register", "First", "first", "first", kind::reg, 0, 0},
      {"last register", "Last", "last", "last", kind::last, 1, 0}},
     0,
     0,
     file_use::none,
     progress_unit::range,
     request_use::none,
     0,
     0,
     check_range,
     nullptr,
     nullptr,
     perform_dump,
     nullptr,
     nullptr},
    {operation::modify,
     "-fe_reg_modify",
     3,
     {{"register", "Reg", "reg", "reg", kind::reg, 0, 0},
      {"value", "Value", "value", "value", kind::value, 0, 0},
      {"mask", "Mask", "mask", "mask", kind::mask, 0, 0}},
     1,
     0,
     file_use::none,
     progress_unit::none,
     request_use::none,
     0,
     0,
     nullptr,
     refuse_read_only,
     modify_notes,
     perform_modify,
     writes_register,
     nullptr},
    {operation::save,
     "-fe_reg_save",
     2,
     {{"first register", "First", "first", "first", kind::reg, 0, 0},
      {"last register", "Last", "last", "last", kind::last, 1, 0}},
     0,
     0,
     file_use::none,
     progress_unit::range,
     request_use::none,
     0,
     0,
     check_range,
     nullptr,
     nullptr,
     perform_save,
     nullptr,
     nullptr},
    {operation::compare,
     "-fe_reg_compare",
     1,
     {{"file", "File", "FILE", "file", kind::file, 0, 0}},
     0,
     0,
     file_use::set,
     progress_unit::set,
     request_use::none,
     0,
     0,
     nullptr,
     refuse_compare,
     nullptr,
     perform_compare,
     nullptr,
     nullptr},
    {operation::load,
     "-fe_reg_load",
     1,
     {{"file", "File", "FILE", "file", kind::file, 0, 0}},
     0,
     0,
     file_use::set,
     progress_unit::set,
     request_use::none,
     0,
     0,
     nullptr,
     refuse_load,
     nullptr,
     perform_load,
     writes_set,
     nullptr},
    {operation::verify,
     "-fe_reg_verify",
     3,
     {{"register", "Reg", "reg", "reg", kind::reg, 0, 0},
      {"value", "Value", "value", "value", kind::value, 0, 0},
      {"mask", "Mask", "mask", "mask", kind::mask, 1, 0xFF}},
     1,
     0,
     file_use::none,
     progress_unit::none,
     request_use::none,
     0,
     0,
     check_mask,
     nullptr,
     nullptr,
     perform_verify,
     nullptr,
     nullptr},
    {operation::wait,
     "-fe_reg_wait",
     5,
     {{"register", "Reg", "reg", "reg", kind::reg, 0, 0},
      {"value", "Value", "value", "value", kind::value, 0, 0},
      {"mask", "Mask", "mask", "mask", kind::mask, 0, 0},
      {"timeout", "Timeout", "timeout", "timeout", kind::duration, 0, 0},
      {"interval", "Interval", "interval", "interval", kind::interval, 1, 10}},
     1,
     1,
     file_use::none,
     progress_unit::none,
     request_use::none,
     0,
     0,
     check_mask,
     nullptr,
     nullptr,
     perform_wait,
     nullptr,
     nullptr},
    {operation::watch,
     "-fe_reg_watch",
     4,
     {{"first register", "First", "first", "first", kind::reg, 0, 0},
      {"last register", "Last", "last", "last", kind::last, 0, 0},
      {"duration", "Duration", "duration", "duration", kind::duration, 0, 0},
      {"interval", "Interval", "interval", "interval", kind::interval, 1, 100}},
     0,
     1,
     file_use::none,
     progress_unit::none,
     request_use::none,
     1,
     1,
     check_range,
     nullptr,
     nullptr,
     perform_watch,
     nullptr,
     nullptr},
    {operation::diff,
     "-fe_reg_diff",
     2,
     {{"first register", "First", "first", "first", kind::reg, 0, 0},
      {"last register", "Last", "last", "last", kind::last, 1, 0}},
     0,
     0,
     file_use::none,
     progress_unit::range,
     request_use::none,
     0,
     0,
     check_range,
     nullptr,
     nullptr,
     perform_diff,
     nullptr,
     channels_differ},
    {operation::run,
     "-fe_reg_run",
     1,
     {{"file", "File", "FILE", "file", kind::file, 0, 0}},
     0,
     0,
     file_use::sequence,
     progress_unit::none,
     request_use::none,
     0,
     0,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
};

static constexpr bool in_order()
{
    // Each row's op must equal its position, so operation_of can index the table by the
    // enumeration value alone.
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        if (static_cast<size_t>(rows[i].op) != i)
            return false;
    }
    // The row count must also equal operation_count, so no operation is left without a row.
    return sizeof rows / sizeof rows[0] == operation_count;
}
// A table edited out of order, or missing a row, fails to compile rather than handing operation_of
// the wrong row.
static_assert(in_order(), "a row for each operation, in the order of the enumeration");

const operation_row &operation_of(operation op)
{
    // Direct indexing, which in_order proves matches each op to its own row; op must be one of the
    // enumeration's values.
    return rows[static_cast<size_t>(op)];
}

const operation_row *operation_named(const char *word)
{
    // A linear scan comparing word with each keyword exactly, case and leading dash included; word
    // must not be null, as strcmp reads it.
    for (const operation_row &row : rows) {
        // cppcheck-suppress useStlAlgorithm ; a loop over a table, as everywhere
        if (strcmp(word, row.keyword) == 0)
            return &row;
    }
    // A word that matches no keyword gives nullptr, which the caller must handle.
    return nullptr;
}
