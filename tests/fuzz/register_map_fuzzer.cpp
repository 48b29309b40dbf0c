// Fuzzes the register-map reader: every input is either refused at a line
// (or as a whole, for a map without a register), the same line that a
// plain reference reading refuses, or read into exactly the registers,
// fields, attributes and value names that the reference reads; and the
// reader never leaves its storage, which the sanitizers watch. Each input
// is read alone, and after banks of registers whose lines it may repeat,
// so that a line is checked against a map that holds the same lines.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference_text.h"
#include "register_map.h"

namespace
{

register_map map;

void fail(const char *what, unsigned long line)
{
    fprintf(stderr, "broken property: %s (line %lu)\n", what, line);
    abort();
}

struct ref_field {
    std::string name;
    unsigned high;
    unsigned low;
    unsigned attributes;
    std::vector<std::pair<uint32_t, std::string>> values;
};

struct ref_register {
    uint32_t reg;
    std::string name;
    unsigned attributes;
    std::vector<ref_field> fields;
};

std::string lowered(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

bool is_name(const std::string &w)
{
    if (w.empty() || w.size() > map_name_max ||
        !(isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_'))
        return false;
    if (w.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") !=
        std::string::npos)
        return false;
    return w.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos;
}

// A word shaped as a hexadecimal number, as the command line takes one.
bool number_shaped(const std::string &w)
{
    std::string t = w[0] == '+' ? w.substr(1) : w;
    if (t.size() >= 3 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') &&
        isxdigit(static_cast<unsigned char>(t[2])))
        t = t.substr(2);
    return !t.empty() && t.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

const long accepted = -1;

// The reference reading of one field line; false to refuse it.
bool reference_field(const std::vector<std::string> &words, ref_register *r, size_t *values)
{
    const std::string &w = words[0];
    size_t open = w.find('[');
    ref_field f{w.substr(0, open), 0, 0, 0, {}};
    std::string bits = w.substr(open + 1);
    if (!is_name(f.name) || bits.empty() || bits.back() != ']')
        return false;
    bits.pop_back();
    if (bits.size() == 1 && bits[0] >= '0' && bits[0] <= '7') {
        f.high = f.low = static_cast<unsigned>(bits[0] - '0');
    } else if (bits.size() == 3 && bits[1] == ':' && bits[0] >= '0' && bits[0] <= '7' &&
               bits[2] >= '0' && bits[2] <= '7' && bits[0] >= bits[2]) {
        f.high = static_cast<unsigned>(bits[0] - '0');
        f.low = static_cast<unsigned>(bits[2] - '0');
    } else {
        return false;
    }
    unsigned mask = ((2U << f.high) - 1U) & ~((1U << f.low) - 1U);
    if (r->fields.size() == map_fields_max)
        return false;
    for (const ref_field &other : r->fields) {
        unsigned other_mask = ((2U << other.high) - 1U) & ~((1U << other.low) - 1U);
        if (lowered(other.name) == lowered(f.name) || (mask & other_mask) != 0)
            return false;
    }
    for (size_t i = 1; i < words.size(); i++) {
        if (words[i] == "volatile") {
            f.attributes |= map_volatile;
            continue;
        }
        if (words[i] == "w1c") {
            f.attributes |= map_w1c;
            continue;
        }
        size_t equals = words[i].find('=');
        uint32_t value = 0;
        std::string name = equals == std::string::npos ? "" : words[i].substr(equals + 1);
        if (equals == std::string::npos ||
            !reference_number(words[i].substr(0, equals), mask >> f.low, &value) ||
            !is_name(name) || *values == map_values_max)
            return false;
        if (std::any_of(f.values.begin(), f.values.end(), [&](const auto &v) {
                return v.first == value || lowered(v.second) == lowered(name);
            }))
            return false;
        f.values.emplace_back(value, name);
        ++*values;
    }
    r->fields.push_back(f);
    return true;
}

// The reference reading: the line in error, 0 for a map refused as a whole
// (no register), or accepted; and what it read.
long reference_read(const std::string &text, std::vector<ref_register> *regs)
{
    reference_lines lines = reference_start(text);
    std::string line;
    bool has_end = false;
    size_t values = 0;
    int got = 0;
    while ((got = reference_next(&lines, &line, &has_end)) > 0) {
        std::vector<std::string> words = reference_words(line);
        if (words.empty())
            continue;
        const std::string &w = words[0];
        if (w[0] == '-')
            return lines.number; // a negative register
        if (number_shaped(w)) {
            ref_register r{0, words.size() > 1 ? words[1] : "", 0, {}};
            if (!reference_number(w, 0xFFFFFFFFULL, &r.reg) || !is_name(r.name) ||
                regs->size() == map_registers_max)
                return lines.number;
            if (std::any_of(regs->begin(), regs->end(), [&](const ref_register &other) {
                    return other.reg == r.reg || lowered(other.name) == lowered(r.name);
                }))
                return lines.number;
            for (size_t i = 2; i < words.size(); i++) {
                if (words[i] == "volatile")
                    r.attributes |= map_volatile;
                else if (words[i] == "rclr")
                    r.attributes |= map_rclr;
                else if (words[i] == "ro")
                    r.attributes |= map_ro;
                else
                    return lines.number;
            }
            regs->push_back(r);
        } else if (w.find('[') == std::string::npos || regs->empty() ||
                   !reference_field(words, &regs->back(), &values)) {
            return lines.number;
        }
    }
    if (got < 0)
        return lines.number;
    return regs->empty() ? 0 : accepted;
}

// Reads text as the reader does and as the reference does, and fails
// where they differ.
void check(const std::string &text)
{
    FILE *in = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
    if (in == nullptr)
        return;
    text_error error{};
    int result = read_register_map(in, -1, &map, &error);
    fclose(in);

    std::vector<ref_register> want;
    long want_line = reference_read(text, &want);
    if (result != 0) {
        if (error.why[0] == '\0')
            fail("refused without a reason", error.line);
        if (static_cast<long>(error.line) != want_line)
            fail("refused at another line than the reference", error.line);
        return;
    }
    if (want_line != accepted)
        fail("read a map that the reference refuses", static_cast<unsigned long>(want_line));
    if (map.count != want.size())
        fail("read another count of registers than the reference", map.count);
    for (uint32_t i = 0; i < map.count; i++) {
        const map_register &r = map.registers[i];
        const ref_register &w = want[i];
        const char *name = map_text(map, r.name);
        if (r.reg != w.reg || w.name != name || r.attributes != w.attributes ||
            r.fields != w.fields.size())
            fail("read another register than the reference", i);
        if (map_register_at(map, r.reg) != &r || map_register_named(map, name, strlen(name)) != &r)
            fail("cannot find a register it read", i);
        for (uint32_t j = 0; j < r.fields; j++) {
            const map_field &f = map_fields(map, r)[j];
            const ref_field &g = w.fields[j];
            if (g.name != map_text(map, f.name) || f.high != g.high || f.low != g.low ||
                f.attributes != g.attributes || f.count != g.values.size())
                fail("read another field than the reference", i);
            for (uint32_t k = 0; k < f.count; k++) {
                uint8_t value = 0;
                const char *value_name = map_value_at(map, f, k, &value);
                if (value != g.values[k].first || g.values[k].second != value_name)
                    fail("read another value name than the reference", i);
            }
        }
    }
}

// Banks of registers of the same lines: an input after them that repeats a
// bank's lines, or begins to, is read into a map that holds them already.
std::string banks()
{
    std::string text;
    for (unsigned r = 0; r < 12; r++)
        text += "0xF000" + std::to_string(r) + " BANK_" + std::to_string(r) +
                "\n  L[1] 0=OFF 1=ON\n  M[3:2]\n  N[7] w1c\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string before = banks();
    std::string text(reinterpret_cast<const char *>(data), size);
    check(text);
    check(before + text);
    return 0;
}
