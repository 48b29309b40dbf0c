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

// Makes sure the block has a byte to read: returns 0, or EOF at the end
// or on an error.
static int have_bytes(text_reader *r)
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
    return 0;
}

// Adds bytes of a line to r->line, byte by byte, as long as they may stand
// in a line; returns -1 at the first that may not, having said why.
static int add_bytes(text_reader *r, const char *p, size_t n, uint32_t *length, int *cr,
                     uint32_t number, text_error *error)
{
    for (size_t i = 0; i < n; i++) {
        if (*cr) {
            text_fault(error, number, "the line ends in CR alone");
            return -1;
        }
        if (p[i] == '\0') {
            text_fault(error, number, "the line holds a NUL byte");
            return -1;
        }
        if (p[i] == '\r') {
            *cr = 1;
            continue;
        }
        if (*length == text_line_max) {
            text_fault(error, number, "the line is longer than %lu bytes",
                       static_cast<unsigned long>(text_line_max));
            return -1;
        }
        r->line[(*length)++] = p[i];
    }
    return 0;
}

int text_next_line(text_reader *r, text_line *line, text_error *error)
{
    uint32_t length = 0;
    int cr = 0; // the byte before was a CR, not yet known to end the line
    int c = EOF;
    uint32_t number = r->lines + 1;
    // A block's worth at a time: the bytes up to the line's end, copied at
    // once when they hold no NUL and no CR but one that ends the line.
    while (have_bytes(r) == 0) {
        const char *p = r->block + r->at;
        size_t n = r->length - r->at;
        const char *end = static_cast<const char *>(memchr(p, '\n', n));
        if (end != nullptr)
            n = static_cast<size_t>(end - p);
        r->at += n;
        size_t plain = n > 0 && end != nullptr && p[n - 1] == '\r' ? n - 1 : n;
        if (!cr && length + plain <= text_line_max && memchr(p, '\0', plain) == nullptr &&
            memchr(p, '\r', plain) == nullptr) {
            memcpy(r->line + length, p, plain);
            length += static_cast<uint32_t>(plain);
            cr = plain < n;
        } else if (add_bytes(r, p, n, &length, &cr, number, error) != 0) {
            return -1;
        }
        if (end != nullptr) {
            r->at++;
            c = '\n';
            break;
        }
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

size_t text_escaped(const char *text, size_t length, char *out, size_t size)
{
    size_t n = 0;
    for (size_t i = 0; i < length && n + 5 <= size; i++) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            n += static_cast<size_t>(snprintf(out + n, 5, "\\x%02X", c));
        else
            out[n++] = text[i];
    }
    return n;
}

// Puts text on standard error, escaped, in pieces of at most a few KiB;
// each piece whole, so that a character of several bytes reaches a
// console in one piece.
static void put_escaped(const char *text)
{
    char shown[1024];
    size_t length = strlen(text);
    for (size_t at = 0; at < length;) {
        size_t piece = length - at < 256 ? length - at : 256;
        // Never a piece that ends inside a UTF-8 character.
        while (at + piece < length && (static_cast<unsigned char>(text[at + piece]) & 0xC0) == 0x80)
            piece--;
        text_put(shown, text_escaped(text + at, piece, shown, sizeof shown));
        at += piece;
    }
}

void text_print_path(const char *path)
{
    put_escaped(path);
}

void text_report(const char *file, const text_error &error)
{
    fputs(FEREGTOOL_NAME ": ", stderr);
    text_print_path(file);
    if (error.line != 0)
        fprintf(stderr, ":%lu", static_cast<unsigned long>(error.line));
    // A word of the file quoted in the reason shows its control bytes as
    // the file's name does.
    fputs(": ", stderr);
    put_escaped(error.why[0] != '\0' ? error.why : strerror(error.error));
    fputc('\n', stderr);
}
