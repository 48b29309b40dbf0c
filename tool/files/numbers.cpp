/*
 * Reads command-line numbers. decimal_number and duration_ms scan their own digits, and hex_number
 * trims white space and hands the rest to read_hex. Each keeps reading digits after the value is
 * out of range, so the whole argument is checked before a result is saturated or refused.
 */
#include "numbers.h"

#include <cstdint>
#include <cstring>

#include "text_lines.h"

static int is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Steps over leading white space and a sign; returns 1 for a minus.
static int skip_space_and_sign(const char **p)
{
    while (is_space(**p))
        (*p)++;
    int negative = **p == '-';
    if (**p == '+' || **p == '-')
        (*p)++;
    return negative;
}

// After the digits: only white space to the end.
static int only_space_left(const char *p)
{
    while (is_space(*p))
        p++;
    return *p == '\0';
}

int decimal_number(const char *text, int32_t *value)
{
    *value = 0;
    const char *p = text;
    int negative = skip_space_and_sign(&p);

    // A minus allows a magnitude one larger, because INT32_MIN has no positive counterpart.
    const uint32_t limit = negative ? 2147483648U : 2147483647U;
    uint32_t magnitude = 0;
    int digits = 0;
    int overflow = 0;
    for (; *p >= '0' && *p <= '9'; p++, digits++) {
        auto digit = static_cast<uint32_t>(*p - '0');
        // Tests magnitude * 10 + digit > limit without wrapping: for limit 2147483647 with
        // magnitude 214748364, digit 8 gives (2147483647 - 8) / 10 = 214748363, which is an
        // overflow, while digit 7 still fits.
        if (magnitude > (limit - digit) / 10U)
            overflow = 1;
        else if (!overflow)
            magnitude = magnitude * 10U + digit;
    }
    if (digits == 0 || !only_space_left(p))
        return 0;

    // 2147483648 cannot be cast to int32_t and then negated, so that magnitude is mapped to
    // INT32_MIN directly.
    if (overflow)
        *value = negative ? INT32_MIN : INT32_MAX;
    else if (!negative)
        *value = static_cast<int32_t>(magnitude);
    else if (magnitude == 2147483648U)
        *value = INT32_MIN;
    else
        *value = -static_cast<int32_t>(magnitude);
    return 1;
}

int duration_ms(const char *text, uint32_t *ms)
{
    const uint64_t day = 24ULL * 60 * 60 * 1000;
    uint64_t n = 0;
    const char *p = text;
    for (; *p >= '0' && *p <= '9'; p++) {
        // n stops growing once it is past a thousand days, so it stays far from wrapping even
        // after the seconds' * 1000 and is still refused below.
        if (n <= day * 1000)
            n = n * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (p == text)
        return 0;
    if (p[0] == 's' && p[1] == '\0')
        n *= 1000;
    else if (!(p[0] == 'm' && p[1] == 's' && p[2] == '\0'))
        return 0;
    // day is 86400000: "86400s" is accepted, and "86401s" returns -1.
    if (n > day)
        return -1;
    *ms = static_cast<uint32_t>(n);
    return 1;
}

int hex_number(const char *text, uint32_t *value)
{
    *value = 0;
    const char *p = text;
    while (is_space(*p))
        p++;
    const char *end = p + strlen(p);
    // read_hex wants digits up to end, so trailing white space is cut off first.
    while (end > p && is_space(end[-1]))
        end--;
    hex_reading r{};
    if (!read_hex(p, end, 0xFFFFFFFFU, &r))
        return 0;
    if (r.over)
        *value = 0xFFFFFFFFU;
    else
        *value = r.negative ? 0U - r.value : r.value;
    return 1;
}
