#include "escape.h"

#include <cstdio>

size_t utf8_length(const char *text, size_t length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    unsigned c = bytes[0];
    size_t n = 0;
    if (c >= 0xF0)
        n = c <= 0xF4 ? 4 : 0;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC2)
        n = 2;
    if (n == 0 || n > length)
        return 0;
    for (size_t i = 1; i < n; i++) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
    }
    // No overlong form, no surrogate, nothing past U+10FFFF.
    unsigned second = bytes[1];
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
        (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
        return 0;
    return n;
}

size_t control_length(const char *text, size_t length)
{
    auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x20 || c == 0x7F)
        return 1;
    if (c < 0x80)
        return 0;
    if (c == 0xC2 && length > 1) {
        auto next = static_cast<unsigned char>(text[1]);
        if (next >= 0x80 && next <= 0x9F)
            return 2;
    }
    // A byte that is no part of a UTF-8 character: alone, 0x80 to 0x9F are
    // what a terminal of 8-bit controls acts on.
    return utf8_length(text, length) == 0 ? 1 : 0;
}

// \xHH, or \u00HH for JSON.
static void append_code(std::string *out, int json, unsigned code)
{
    char spelled[8];
    if (json)
        snprintf(spelled, sizeof spelled, "\\u%04X", code);
    else
        snprintf(spelled, sizeof spelled, "\\x%02X", code);
    out->append(spelled);
}

std::string escaped(std::string_view text, escape_mode mode)
{
    std::string out;
    out.reserve(text.size());
    const char *p = text.data();
    size_t length = text.size();
    for (size_t i = 0; i < length;) {
        auto c = static_cast<unsigned char>(p[i]);
        size_t control = control_length(p + i, length - i);
        int quote = c == '"' || c == '\\';
        if (control == 0 && !(quote && mode != escape_mode::terminal)) {
            size_t whole = c < 0x80 ? 1 : utf8_length(p + i, length - i);
            out.append(p + i, whole);
            i += whole;
            continue;
        }
        switch (mode) {
        case escape_mode::terminal:
        case escape_mode::quoted:
            // Byte for byte, a C1 control's two as well.
            for (size_t end = i + (control != 0 ? control : 1); i < end; i++)
                append_code(&out, 0, static_cast<unsigned char>(p[i]));
            break;
        case escape_mode::json:
            // As the character it is (\u0085 for C2 85), or as the byte
            // that is no character's.
            if (quote) {
                out += '\\';
                out += static_cast<char>(c);
                i++;
            } else {
                append_code(&out, 1, control == 2 ? static_cast<unsigned char>(p[i + 1]) : c);
                i += control;
            }
            break;
        }
    }
    return out;
}
