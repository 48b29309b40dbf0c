#include "text_lines.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "numbers.h"

// A C variadic, so that the compiler checks each format against its
// arguments as it does printf's.
void text_fault(text_error *error, uint32_t line, const char *format, ...) // NOLINT(cert-dcl50-cpp)
{
    error->line = line;
    error->error = 0;
    va_list args;
    va_start(args, format);
    // As in output(): the analyzer loses va_start after another file.
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
    vsnprintf(error->why, sizeof error->why, format, args);
    va_end(args);
}

void text_start(text_reader *reader, FILE *in, int fd)
{
    reader->in = in;
    reader->fd = fd;
    reader->error = 0;
    reader->at = 0;
    reader->length = 0;
    reader->lines = 0;
    reader->started = 0;
}

// Adds what the next read gives to the block; returns the count, 0 at the
// end, -1 on an error.
static long fill(text_reader *r)
{
    size_t room = sizeof r->block - r->length;
    if (r->in != nullptr) {
        errno = 0;
        size_t n = fread(r->block + r->length, 1, room, r->in);
        if (n == 0 && ferror(r->in)) {
            r->error = errno != 0 ? errno : EIO;
            return -1;
        }
        r->length += n;
        return static_cast<long>(n);
    }
    long n = 0;
    do {
        errno = 0;
        n = text_read(r->fd, r->block + r->length, room);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        r->error = errno != 0 ? errno : EIO;
        return -1;
    }
    r->length += static_cast<size_t>(n);
    return n;
}

static int next_char(text_reader *r)
{
    while (r->at == r->length) {
        r->at = 0;
        r->length = 0;
        if (fill(r) <= 0)
            return EOF;
        // The first bytes, enough to tell a byte-order mark, however a
        // pipe hands them over.
        while (!r->started && r->length < 3 && fill(r) > 0) {
        }
        if (r->error != 0)
            return EOF;
        if (!r->started && r->length >= 3 && memcmp(r->block, "\xEF\xBB\xBF", 3) == 0)
            r->at = 3;
        r->started = 1;
    }
    return static_cast<unsigned char>(r->block[r->at++]);
}

int text_next_line(text_reader *r, text_line *line, text_error *error)
{
    uint32_t length = 0;
    int cr = 0; // the byte before was a CR, not yet known to end the line
    int c = 0;
    uint32_t number = r->lines + 1;
    while ((c = next_char(r)) != EOF && c != '\n') {
        if (cr) {
            text_fault(error, number, "the line ends in CR alone");
            return -1;
        }
        if (c == '\0') {
            text_fault(error, number, "the line holds a NUL byte");
            return -1;
        }
        if (c == '\r') {
            cr = 1;
            continue;
        }
        if (length == text_line_max) {
            text_fault(error, number, "the line is longer than %lu bytes",
                       static_cast<unsigned long>(text_line_max));
            return -1;
        }
        r->line[length++] = static_cast<char>(c);
    }
    if (c == EOF && r->error != 0) {
        error->line = 0;
        error->error = r->error;
        error->why[0] = '\0';
        return -1;
    }
    if (c == EOF && length == 0 && !cr)
        return 0;
    if (number > text_lines_max) {
        text_fault(error, number, "more than %lu lines",
                   static_cast<unsigned long>(text_lines_max));
        return -1;
    }
    r->lines = number;
    line->number = number;
    line->text = r->line;
    line->has_end = c == '\n';
    const char *hash = static_cast<const char *>(memchr(r->line, '#', length));
    line->length = hash == nullptr ? length : static_cast<uint32_t>(hash - r->line);
    line->comment = hash == nullptr ? nullptr : hash + 1;
    line->comment_length = hash == nullptr ? 0 : length - line->length - 1;
    return 1;
}

static int is_blank(char c)
{
    return c == ' ' || c == '\t';
}

int text_next_word(const char **p, const char *end, const char **word)
{
    const char *q = *p;
    while (q < end && is_blank(*q))
        q++;
    *word = q;
    while (q < end && !is_blank(*q))
        q++;
    *p = q;
    return q != *word;
}

int text_hex_number(const char *word, const char *end, uint32_t limit, uint32_t *value)
{
    const char *q = word;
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
    if (digits == 0 || q != end)
        return number_bad;
    *value = static_cast<uint32_t>(n);
    return over ? number_too_big : number_ok;
}

void text_print_path(const char *path)
{
    for (const char *p = path; *p != '\0'; p++) {
        auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F)
            fprintf(stderr, "\\x%02X", static_cast<unsigned>(c));
        else
            fputc(c, stderr);
    }
}

void text_report(const char *file, const text_error &error)
{
    fputs("feregtool: ", stderr);
    text_print_path(file);
    if (error.line != 0)
        fprintf(stderr, ":%lu", static_cast<unsigned long>(error.line));
    fprintf(stderr, ": %s\n", error.why[0] != '\0' ? error.why : strerror(error.error));
}
