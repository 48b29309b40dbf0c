// How a name or a word of the user's is shown: as typed, but a character
// that a terminal would act on (a control, C0, DEL or C1, or a byte that is
// no part of a UTF-8 character) spelled out, so that none can forge a line
// or move the cursor. One escaper for every place that shows such text.
#ifndef ESCAPE_H
#define ESCAPE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class escape_mode : uint8_t {
    terminal, // a message: each byte of a control as \xHH
    quoted,   // a word in double quotes: as terminal, and " and \ as \xHH
    json      // inside a JSON string: " and \ after a backslash, a control as \u00HH
};

// text as mode shows it.
std::string escaped(std::string_view text, escape_mode mode);

// The length of the UTF-8 character that begins at text (of length bytes
// left), or 0 when the bytes there are no whole, shortest, valid one.
size_t utf8_length(const char *text, size_t length);

// How many bytes at text (length bytes left) are shown escaped: 1 for a C0
// control byte or DEL, 2 for a C1 control character in UTF-8 (C2 80 to C2
// 9F, U+0080 to U+009F), 1 for a byte that is no part of a UTF-8
// character, 0 for anything else (a printable character, whole).
size_t control_length(const char *text, size_t length);

#endif
