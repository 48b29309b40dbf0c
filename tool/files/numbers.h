// Numbers as every reader reads them: the command line, register sets, maps
// and sequences share one grammar of hexadecimal numbers (read_hex); what
// differs is what each does with a sign and with too many digits.
#ifndef NUMBERS_H
#define NUMBERS_H

#include <cstdint>

#include "text_lines.h"

// The one grammar of a hexadecimal number, [word, end): an optional + or -,
// an optional 0x or 0X that a digit follows, then hexadecimal digits of
// either case to the end. Digits past limit are read on, so that any
// length of digits is told apart from other text, and the value stays at
// limit. Returns 1 with *r, or 0 when the word is no such number.
struct hex_reading {
    uint32_t value; // the digits' value, at most limit
    int negative;   // the word began with -
    int over;       // the digits' value was more than limit
};
// Inline: every word of a map or a set goes through it.
inline int read_hex(const char *word, const char *end, uint32_t limit, hex_reading *r)
{
    *r = hex_reading{};
    const char *p = word;
    if (p < end && (*p == '+' || *p == '-')) {
        r->negative = *p == '-';
        p++;
    }
    if (end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && text_digit(p[2]) < 16)
        p += 2;
    if (p == end)
        return 0;
    uint64_t n = 0;
    for (; p < end; p++) {
        unsigned digit = text_digit(*p);
        if (digit >= 16)
            return 0;
        n = (n << 4) | digit;
        if (n > limit) {
            r->over = 1;
            n = limit;
        }
    }
    r->value = static_cast<uint32_t>(n);
    return 1;
}

enum { number_ok, number_bad, number_negative, number_too_big };

// A word of a file (a set, a map) as a hexadecimal number: as read_hex,
// but a minus is refused (number_negative), and so are digits past limit
// (number_too_big).
inline int text_hex_number(const char *word, const char *end, uint32_t limit, uint32_t *value)
{
    // A minus is named as such, whatever follows it.
    if (word < end && *word == '-')
        return number_negative;
    hex_reading r{};
    if (!read_hex(word, end, limit, &r))
        return number_bad;
    *value = r.value;
    return r.over ? number_too_big : number_ok;
}

// Span and channel: the whole argument, optional white space, an optional
// sign and decimal digits, optional white space. Out of range
// saturates at the 32-bit signed bounds. Returns 1 with *value set, or 0
// with *value set to 0 when the argument is not such a number.
int decimal_number(const char *text, int32_t *value);

// Register and value on the command line, as "%x" reads them: optional
// white space, read_hex's number, optional white space. A negative number
// wraps modulo 2^32; a magnitude beyond 32 bits gives 0xFFFFFFFF.
// Returns 1 with *value set, or 0 with *value set to 0 when the argument is
// not such a number.
int hex_number(const char *text, uint32_t *value);

// A duration: decimal digits, then at once ms or s, and nothing else
// (250ms, 5s). Returns 1 with *ms set, -1 for more than 24 hours, or 0
// when the argument is not such a duration.
int duration_ms(const char *text, uint32_t *ms);

#endif
