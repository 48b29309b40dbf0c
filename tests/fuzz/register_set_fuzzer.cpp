// Fuzzes the register-set reader: every input is either refused at a line,
// or read into exactly the registers and bytes that a plain reference
// reading of the same text gives; and the reader never leaves its buffers,
// which the sanitizers watch.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
    uint32_t line;
};

// A number as the reference reads it, with strtoull: no minus, an optional
// plus, an optional 0x before a digit, hexadecimal digits and nothing else,
// at most limit. Returns 1 with the value, else 0.
int reference_number(const std::string &token, uint64_t limit, uint32_t *value)
{
    std::string t = token;
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    if (t.empty() || !isxdigit(static_cast<unsigned char>(t[0])))
        return 0; // strtoull would take a sign or blanks here
    char *end = nullptr;
    errno = 0;
    unsigned long long v = strtoull(t.c_str(), &end, 16);
    if (*end != '\0')
        return 0;
    if (errno == ERANGE || v > limit)
        return 0;
    *value = static_cast<uint32_t>(v);
    return 1;
}

// The reference reading: the line in error (0 for none) and the entries.
uint32_t reference_read(const std::string &text, std::vector<entry> *entries)
{
    size_t at = 0;
    uint32_t number = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        number++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > register_line_max)
            return number;
        size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.resize(comment);
        if (line.find('\0') != std::string::npos)
            return number;
        std::vector<std::string> tokens;
        std::string token;
        for (char c : line + " ") {
            if (c == ' ' || c == '\t') {
                if (!token.empty())
                    tokens.push_back(token);
                token.clear();
            } else {
                token += c;
            }
        }
        if (tokens.empty())
            continue;
        entry e{0, 0, number};
        if (tokens.size() != 2 || !reference_number(tokens[0], 0xFFFFFFFFULL, &e.reg) ||
            !reference_number(tokens[1], 0xFFULL, &e.value))
            return number;
        if (entries->size() == register_set_max)
            return number;
        entries->push_back(e);
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    FILE *in = fmemopen(text.data(), text.size(), "rb");
    if (in == nullptr)
        return 0;
    register_set_error error{0, 0, nullptr};
    int result = read_register_set(in, &set, &error);
    fclose(in);

    std::vector<entry> want;
    uint32_t want_line = reference_read(text, &want);
    if (result != 0) {
        if (error.line == 0 || error.why == nullptr)
            fail("refused without a line and a reason", error.line);
        if (error.line != want_line)
            fail("refused at another line than the reference", error.line);
        return 0;
    }
    if (want_line != 0)
        fail("read a set that the reference refuses", want_line);
    if (set.count != want.size())
        fail("read another count of registers than the reference", set.count);
    for (uint32_t i = 0; i < set.count; i++) {
        const register_entry &e = set.entries[i];
        if (e.reg != want[i].reg || e.value != want[i].value || e.line != want[i].line)
            fail("read another register, byte or line than the reference", e.line);
    }
    return 0;
}
