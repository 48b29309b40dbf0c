#include "register_set.h"

#include <cerrno>
#include <cstring>

#include "numbers.h"
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

register_set fe_reg_set;

static int is_blank(char c)
{
    return c == ' ' || c == '\t';
}

enum { number_ok, number_bad, number_negative, number_too_big };

// One number of a line, from *p to the next blank or the end: an optional
// plus, an optional 0x or 0X followed by a digit, hexadecimal digits.
// Anything up to limit is read; above it, the digits are read on to the
// number's end, so that any length of digits is told apart from other text.
static int read_number(const char **p, const char *end, uint32_t limit, uint32_t *value)
{
    const char *q = *p;
    if (q < end && *q == '-')
        return number_negative;
    if (q < end && *q == '+')
        q++;
    if (end - q >= 3 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && hex_digit(q[2]) >= 0)
        q += 2;
    uint64_t n = 0;
    int digits = 0;
    int over = 0;
    for (; q < end && hex_digit(*q) >= 0; q++, digits++) {
        n = (n << 4) | static_cast<uint64_t>(hex_digit(*q));
        if (n > limit) {
            over = 1;
            n = limit;
        }
    }
    if (digits == 0 || (q < end && !is_blank(*q)))
        return number_bad;
    *p = q;
    *value = static_cast<uint32_t>(n);
    return over ? number_too_big : number_ok;
}

static const char *number_fault(int fault, int is_register)
{
    switch (fault) {
    case number_negative:
        return is_register ? "the register is negative" : "the byte is negative";
    case number_too_big:
        return is_register ? "the register is above 0xFFFFFFFF" : "the byte is above 0xFF";
    default:
        return is_register ? "the register is not a hexadecimal number"
                           : "the byte is not a hexadecimal number";
    }
}

static const char *skip_blanks(const char *p, const char *end)
{
    while (p < end && is_blank(*p))
        p++;
    return p;
}

// One line, its end left out: a register and its byte, or nothing but
// blanks and a comment. Returns 1 with *entry filled, 0 for a line with no
// register, or -1 with *why.
static int read_line(const char *line, uint32_t length, register_entry *entry, const char **why)
{
    const char *end = static_cast<const char *>(memchr(line, '#', length));
    if (end == nullptr)
        end = line + length;
    if (memchr(line, '\0', static_cast<size_t>(end - line)) != nullptr) {
        *why = "the line holds a NUL byte";
        return -1;
    }
    const char *p = skip_blanks(line, end);
    if (p == end)
        return 0;
    uint32_t reg = 0;
    uint32_t value = 0;
    int fault = read_number(&p, end, 0xFFFFFFFFU, &reg);
    if (fault != number_ok) {
        *why = number_fault(fault, 1);
        return -1;
    }
    p = skip_blanks(p, end);
    if (p == end) {
        *why = "a register without its byte";
        return -1;
    }
    fault = read_number(&p, end, 0xFFU, &value);
    if (fault != number_ok) {
        *why = number_fault(fault, 0);
        return -1;
    }
    if (skip_blanks(p, end) != end) {
        *why = "more than a register and its byte";
        return -1;
    }
    entry->reg = reg;
    entry->value = static_cast<uint8_t>(value);
    return 1;
}

// The file, a block at a time: a character at a time from the C library
// would cost more than the card's accesses do.
struct block_reader {
    FILE *in;
    size_t at;
    size_t length;
    char block[8192];
};

static int next_char(block_reader *r)
{
    if (r->at == r->length) {
        r->length = fread(r->block, 1, sizeof r->block, r->in);
        r->at = 0;
        if (r->length == 0)
            return EOF;
    }
    return static_cast<unsigned char>(r->block[r->at++]);
}

int read_register_set(FILE *in, register_set *set, register_set_error *error)
{
    static block_reader reader;
    reader = block_reader{in, 0, 0, {}};
    // One more than the longest line, to see that a line is too long.
    static char line[register_line_max + 1];
    set->count = 0;
    uint32_t number = 0;
    for (;;) {
        // Characters of the line, counted up to two past the longest line
        // and kept while they fit, and the last one before its end.
        uint32_t length = 0;
        int last = 0;
        int c = 0;
        errno = 0;
        while ((c = next_char(&reader)) != EOF && c != '\n') {
            if (length < sizeof line)
                line[length] = static_cast<char>(c);
            if (length < register_line_max + 2)
                length++;
            last = c;
        }
        if (c == EOF && ferror(in)) {
            *error = register_set_error{0, errno != 0 ? errno : EIO, nullptr};
            return -1;
        }
        if (c == EOF && length == 0)
            return 0;
        if (number < UINT32_MAX)
            number++;
        if (last == '\r')
            length--;
        if (length > register_line_max) {
            *error = register_set_error{number, 0, "the line is longer than 256 characters"};
            return -1;
        }
        register_entry entry{0, 0, number};
        const char *why = nullptr;
        int got = read_line(line, length, &entry, &why);
        if (got < 0) {
            *error = register_set_error{number, 0, why};
            return -1;
        }
        if (got > 0 && set->count == register_set_max) {
            *error = register_set_error{number, 0, "more than 65536 registers"};
            return -1;
        }
        if (got > 0)
            set->entries[set->count++] = entry;
        if (c == EOF)
            return 0;
    }
}

int load_register_set(const char *file, register_set *set)
{
    // A file is read as standard input, reopened on it, and unbuffered, as
    // the reader has blocks of its own: the C library allocates nothing.
    errno = 0;
    if (strcmp(file, "-") != 0 && freopen(file, "rb", stdin) == nullptr) {
        fprintf(stderr, "feregtool: %s: %s\n", file, strerror(errno != 0 ? errno : ENOENT));
        return -1;
    }
#if defined(_WIN32)
    // Line ends are read as they are, CRLF or LF, from a pipe too.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    setvbuf(stdin, nullptr, _IONBF, 0);
    register_set_error error{0, 0, nullptr};
    if (read_register_set(stdin, set, &error) == 0)
        return 0;
    if (error.line == 0)
        fprintf(stderr, "feregtool: %s: %s\n", file, strerror(error.error));
    else
        fprintf(stderr, "feregtool: %s:%lu: %s\n", file, static_cast<unsigned long>(error.line),
                error.why);
    return -1;
}
