// Fuzzes the register-set reader: every input is either refused at a line
// (or as a whole, for a set without a register), or read into exactly the
// registers, bytes and masks that a plain reference reading of the same text
// gives, a saved set's header and a byte-order mark included; and the reader never leaves its
// buffers, which the sanitizers watch.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference_text.h"
#include "register_set.h"

namespace
{

register_set set;

void fail(const char *what, unsigned long line)
{
    fprintf(stderr, "broken property: %s (line %lu)\n", what, line);
    abort();
}

struct entry {
    uint32_t reg;
    uint32_t value;
    uint32_t mask;
    uint32_t line;
};

bool is_decimal(const std::string &t)
{
    size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
    return i < t.size() && t.find_first_not_of("0123456789", i) == std::string::npos;
}

// The header line of a saved set, with its range.
bool reference_header(const std::string &line, uint32_t *first, uint32_t *last)
{
    if (line.empty() || line[0] != '#')
        return false;
    std::vector<std::string> t = split_blanks(line.substr(1));
    if (t.size() != 8 || t[0] != "feregtool" || t[2] != "span" || !is_decimal(t[3]) ||
        t[4] != "chan" || !is_decimal(t[5]) || t[6] != "registers")
        return false;
    size_t dash = t[7].find('-');
    return dash != std::string::npos &&
           reference_number(t[7].substr(0, dash), 0xFFFFFFFFULL, first) &&
           reference_number(t[7].substr(dash + 1), 0xFFFFFFFFULL, last);
}

const long accepted = -1;

// The reference reading: the line in error, 0 for a set refused as a whole
// (it holds no register), or accepted; and the entries.
long reference_read(const std::string &text, std::vector<entry> *entries)
{
    bool headed = false;
    uint32_t first = 0;
    uint32_t last = 0;
    uint64_t next = 0;
    bool last_has_end = true;
    reference_lines lines = reference_start(text);
    std::string line;
    bool has_end = false;
    int got = 0;
    while ((got = reference_next(&lines, &line, &has_end)) > 0) {
        uint32_t number = lines.number;
        last_has_end = has_end;
        if (number == 1 && reference_header(line, &first, &last)) {
            headed = true;
            next = first;
            continue;
        }
        if (headed && !has_end)
            return number;
        std::vector<std::string> tokens = reference_words(line);
        size_t comment = line.find('#');
        uint32_t reg = 0;
        if (tokens.empty()) {
            if (!headed || comment == std::string::npos)
                continue;
            std::vector<std::string> words = split_blanks(line.substr(comment + 1));
            if (words.empty() || words[0].size() < 3 || words[0][0] != '0' ||
                (words[0][1] != 'x' && words[0][1] != 'X') ||
                !reference_number(words[0], 0xFFFFFFFFULL, &reg))
                continue;
        } else {
            entry e{0, 0, 0xFF, number};
            if (tokens.size() < 2 || tokens.size() > 3 ||
                !reference_number(tokens[0], 0xFFFFFFFFULL, &e.reg) ||
                !reference_number(tokens[1], 0xFFULL, &e.value) ||
                (tokens.size() == 3 && !reference_number(tokens[2], 0xFFULL, &e.mask)) ||
                e.mask == 0)
                return number;
            if (entries->size() == register_set_max)
                return number;
            entries->push_back(e);
            reg = e.reg;
        }
        if (headed && (reg < first || reg > last || reg != next))
            return number;
        next++;
    }
    if (got < 0)
        return lines.number;
    if (headed && (!last_has_end || next <= last))
        return lines.number;
    return entries->empty() ? 0 : accepted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    FILE *in = fmemopen(text.data(), text.size(), "rb");
    if (in == nullptr)
        return 0;
    // Each input is a run of its own: the sets of earlier inputs would
    // otherwise fill the run's store and refuse a set for that alone.
    register_store_clear();
    text_error error{};
    int result = read_register_set(in, -1, &set, &error);
    fclose(in);

    std::vector<entry> want;
    long want_line = reference_read(text, &want);
    if (result != 0) {
        if (error.why[0] == '\0')
            fail("refused without a reason", error.line);
        if (static_cast<long>(error.line) != want_line)
            fail("refused at another line than the reference", error.line);
        return 0;
    }
    if (want_line != accepted)
        fail("read a set that the reference refuses", static_cast<unsigned long>(want_line));
    if (set.count != want.size())
        fail("read another count of registers than the reference", set.count);
    for (uint32_t i = 0; i < set.count; i++) {
        const register_entry &e = set.entries[i];
        if (e.reg != want[i].reg || e.value != want[i].value || e.mask != want[i].mask ||
            e.line != want[i].line)
            fail("read another register, byte, mask or line than the reference", e.line);
    }
    return 0;
}
