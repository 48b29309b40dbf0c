// A plain reference reading of the tool's text files, for the fuzzers:
// lines, words and numbers as std::string and the C library see them.
#ifndef REFERENCE_TEXT_H
#define REFERENCE_TEXT_H

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text_lines.h"

// A number as the reference reads it, with strtoull: no minus, an optional
// plus, an optional 0x before a digit, hexadecimal digits and nothing else,
// at most limit. Returns 1 with the value, else 0.
inline int reference_number(const std::string &token, uint64_t limit, uint32_t *value)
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

// Words of a command line, and of a sequence's line, as the C library
// reads them.

// Whether only white space follows a number that the C library read.
inline int only_space_after(const char *end)
{
    while (isspace(static_cast<unsigned char>(*end)))
        end++;
    return *end == '\0';
}

// Returns 1 with the value when the whole text is a hexadecimal number to
// strtoull, else 0.
inline int reference_hex(const char *text, uint32_t *value)
{
    char *end = nullptr;
    errno = 0;
    unsigned long long v = strtoull(text, &end, 16);
    if (end == text || !only_space_after(end))
        return 0;
    int overflow = errno == ERANGE;
    const char *p = text;
    while (isspace(static_cast<unsigned char>(*p)))
        p++;
    int negative = *p == '-';
    // strtoull has negated a negative number in 64 bits; undo that to see
    // whether its magnitude fits in 32.
    unsigned long long magnitude = negative ? 0ULL - v : v;
    if (overflow || magnitude > 0xFFFFFFFFULL)
        *value = 0xFFFFFFFFU;
    else
        *value = static_cast<uint32_t>(negative ? 0ULL - magnitude : magnitude);
    return 1;
}

// A duration as the reference reads it: digits, then ms or s, the whole
// argument, at most 24 hours. Returns 1 with the milliseconds, -1 for more
// than 24 hours, else 0.
inline int reference_duration(const char *text, uint32_t *ms)
{
    size_t digits = strspn(text, "0123456789");
    const char *unit = text + digits;
    if (digits == 0 || (strcmp(unit, "ms") != 0 && strcmp(unit, "s") != 0))
        return 0;
    errno = 0;
    unsigned long long v = strtoull(text, nullptr, 10);
    unsigned long long day = 86400000ULL;
    if (errno == ERANGE || v > day || (*unit == 's' && v > day / 1000))
        return -1;
    *ms = static_cast<uint32_t>(*unit == 's' ? v * 1000 : v);
    return 1;
}

inline std::vector<std::string> split_blanks(const std::string &text)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text + " ") {
        if (c == ' ' || c == '\t') {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    return tokens;
}

// The lines of a file, one at a time.
struct reference_lines {
    std::string text;
    size_t at;
    uint32_t number;
};

inline reference_lines reference_start(const std::string &text)
{
    bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    return reference_lines{bom ? text.substr(3) : text, 0, 0};
}

// The next line, its end left out: 1 with it, 0 at the end, -1 for a line
// that no reader takes (the line is r->number).
inline int reference_next(reference_lines *r, std::string *line, bool *has_end)
{
    if (r->at >= r->text.size())
        return 0;
    size_t end = r->text.find('\n', r->at);
    *has_end = end != std::string::npos;
    if (!*has_end)
        end = r->text.size();
    *line = r->text.substr(r->at, end - r->at);
    r->at = end + 1;
    r->number++;
    if (r->number > text_lines_max || line->find('\0') != std::string::npos)
        return -1;
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    if (line->find('\r') != std::string::npos || line->size() > text_line_max)
        return -1;
    return 1;
}

// The words of a line before its comment.
inline std::vector<std::string> reference_words(const std::string &line)
{
    size_t comment = line.find('#');
    return split_blanks(comment == std::string::npos ? line : line.substr(0, comment));
}

#endif
