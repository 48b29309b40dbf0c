// A plain reference reading of the tool's text files, for the fuzzers:
// lines, words and numbers as std::string and the C library see them.
#ifndef REFERENCE_TEXT_H
#define REFERENCE_TEXT_H

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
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
