#include "print_format.h"

#include <climits>

namespace
{

// One conversion as the format gives it.
struct conversion {
    int left;      // -
    int zero;      // 0
    int plus;      // +
    int space;     // space
    int alternate; // #
    int width;
    int precision; // -1: none given
    int length;    // of the argument: 'H' for hh, 'h', 0, 'l', 'L' for ll, 'z'
    char kind;
};

void put_repeated(print_sink put, char c, int count)
{
    static const char spaces[] = "                ";
    static const char zeros[] = "0000000000000000";
    const char *run = c == '0' ? zeros : spaces;
    while (count > 0) {
        int n = count < 16 ? count : 16;
        put(run, static_cast<size_t>(n));
        count -= n;
    }
}

// Reads a width or a precision: digits, or * for the next argument.
int read_count(const char **p, va_list *args)
{
    if (**p == '*') {
        (*p)++;
        return va_arg(*args, int);
    }
    int n = 0;
    for (; **p >= '0' && **p <= '9'; (*p)++)
        n = n < 100000 ? n * 10 + (**p - '0') : n;
    return n;
}

const char *read_conversion(const char *p, conversion *c, va_list *args)
{
    for (;; p++) {
        if (*p == '-')
            c->left = 1;
        else if (*p == '0')
            c->zero = 1;
        else if (*p == '+')
            c->plus = 1;
        else if (*p == ' ')
            c->space = 1;
        else if (*p == '#')
            c->alternate = 1;
        else
            break;
    }
    c->width = read_count(&p, args);
    if (c->width < 0) {
        // A negative width from * is a - flag and its magnitude.
        c->left = 1;
        c->width = c->width == INT_MIN ? INT_MAX : -c->width;
    }
    c->precision = -1;
    if (*p == '.') {
        p++;
        c->precision = read_count(&p, args);
        if (c->precision < 0)
            c->precision = -1;
    }
    if (p[0] == 'h' && p[1] == 'h') {
        c->length = 'H';
        p += 2;
    } else if (p[0] == 'l' && p[1] == 'l') {
        c->length = 'L';
        p += 2;
    } else if (*p == 'h' || *p == 'l' || *p == 'z') {
        c->length = static_cast<unsigned char>(*p++);
    }
    c->kind = *p;
    return *p != '\0' ? p + 1 : p;
}

unsigned long long unsigned_argument(const conversion &c, va_list *args)
{
    switch (c.length) {
    case 'H':
        return static_cast<unsigned char>(va_arg(*args, unsigned));
    case 'h':
        return static_cast<unsigned short>(va_arg(*args, unsigned));
    case 'l':
        return va_arg(*args, unsigned long);
    case 'L':
        return va_arg(*args, unsigned long long);
    // size_t is one of the types above on each system, another on another.
    case 'z': // NOLINT(bugprone-branch-clone)
        return va_arg(*args, size_t);
    default:
        return va_arg(*args, unsigned);
    }
}

long long signed_argument(const conversion &c, va_list *args)
{
    switch (c.length) {
    case 'H':
        return static_cast<signed char>(va_arg(*args, int));
    case 'h':
        return static_cast<short>(va_arg(*args, int));
    case 'l':
        return va_arg(*args, long);
    case 'L':
        return va_arg(*args, long long);
    case 'z':
        return static_cast<long long>(va_arg(*args, size_t));
    default:
        return va_arg(*args, int);
    }
}

// A number: its sign or prefix, zeros to its precision or width, digits.
void put_number(print_sink put, const conversion &c, unsigned long long magnitude, const char *sign)
{
    const char *digit_of = c.kind == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    unsigned base = c.kind == 'x' || c.kind == 'X' ? 16 : 10;
    char digits[24];
    char *first = digits + sizeof digits;
    for (unsigned long long m = magnitude; m != 0; m /= base)
        *--first = digit_of[m % base];
    int n = static_cast<int>(digits + sizeof digits - first);
    // A precision of 0 prints the value 0 as no digit at all.
    int least = c.precision >= 0 ? c.precision : 1;
    int zeros = least > n ? least - n : 0;
    int prefix = 0;
    while (sign[prefix] != '\0')
        prefix++;
    int body = prefix + zeros + n;
    int pad = c.width > body ? c.width - body : 0;
    if (c.zero && !c.left && c.precision < 0) {
        zeros += pad;
        pad = 0;
    }
    if (!c.left)
        put_repeated(put, ' ', pad);
    put(sign, static_cast<size_t>(prefix));
    put_repeated(put, '0', zeros);
    put(first, static_cast<size_t>(n));
    if (c.left)
        put_repeated(put, ' ', pad);
}

void put_text(print_sink put, const conversion &c, const char *text, size_t length)
{
    int pad = c.width > 0 && static_cast<size_t>(c.width) > length
                  ? c.width - static_cast<int>(length)
                  : 0;
    if (!c.left)
        put_repeated(put, ' ', pad);
    put(text, length);
    if (c.left)
        put_repeated(put, ' ', pad);
}

void put_conversion(print_sink put, const conversion &c, va_list *args)
{
    switch (c.kind) {
    case 'd':
    case 'i': {
        long long value = signed_argument(c, args);
        // The magnitude of the most negative value, without overflow.
        unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        put_number(put, c, magnitude, value < 0 ? "-" : c.plus ? "+" : c.space ? " " : "");
        return;
    }
    case 'u':
    case 'x':
    case 'X': {
        unsigned long long value = unsigned_argument(c, args);
        const char *prefix = c.alternate && value != 0 && c.kind == 'x'   ? "0x"
                             : c.alternate && value != 0 && c.kind == 'X' ? "0X"
                                                                          : "";
        put_number(put, c, value, prefix);
        return;
    }
    case 'c': {
        char one = static_cast<char>(va_arg(*args, int));
        put_text(put, c, &one, 1);
        return;
    }
    case 's': {
        const char *text = va_arg(*args, const char *);
        if (text == nullptr)
            text = "(null)";
        size_t length = 0;
        // A precision reads no further than it allows: the text need not
        // end within the array it lies in.
        while ((c.precision < 0 || length < static_cast<size_t>(c.precision)) &&
               text[length] != '\0')
            length++;
        put_text(put, c, text, length);
        return;
    }
    case '%':
        put("%", 1);
        return;
    default:
        // Nothing the tool's formats hold: shown as written, never guessed.
        put("%", 1);
        if (c.kind != '\0')
            put(&c.kind, 1);
        return;
    }
}

} // namespace

void print_format(print_sink put, const char *format, va_list args)
{
    // A copy, which the helpers take by address: a va_list given to a
    // function is a copy of its own on some systems and not on others.
    va_list arguments;
    va_copy(arguments, args);
    const char *p = format;
    while (*p != '\0') {
        const char *text = p;
        while (*p != '\0' && *p != '%')
            p++;
        if (p != text)
            put(text, static_cast<size_t>(p - text));
        if (*p == '\0')
            break;
        conversion c{};
        p = read_conversion(p + 1, &c, &arguments);
        put_conversion(put, c, &arguments);
    }
    va_end(arguments);
}
