#include "text_lines.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "escape.h"

void text_start(text_reader *reader, FILE *in, int fd)
{
    reader->in = in;
    reader->fd = fd;
    reader->error = 0;
    reader->ended = 0;
    reader->at = 0;
    reader->length = 0;
    reader->nul = 0;
    reader->cr = 0;
    reader->lines = 0;
    reader->started = 0;
}

// The first c in [from, to) of the block, or to.
static size_t find(const text_reader *r, size_t from, size_t to, char c)
{
    const void *found = memchr(r->block + from, c, to - from);
    return found != nullptr ? static_cast<size_t>(static_cast<const char *>(found) - r->block) : to;
}

// Adds what one read gives to the block, after what it holds; sets ended
// at the file's end and error on an error.
static void fill(text_reader *r)
{
    size_t room = text_block_size - r->length;
    size_t before = r->length;
    if (r->in != nullptr) {
        errno = 0;
        size_t n = fread(r->block + r->length, 1, room, r->in);
        if (n == 0 && ferror(r->in))
            r->error = errno != 0 ? errno : EIO;
        r->length += n;
        r->ended = n == 0;
    } else {
        long n = 0;
        do {
            n = text_read(r->fd, r->block + r->length, room);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            r->error = errno != 0 ? errno : EIO;
        else
            r->length += static_cast<size_t>(n);
        r->ended = n <= 0;
    }
    r->block[r->length] = '\n';
    // The new bytes are looked over at once for what no line may hold.
    if (r->nul == before)
        r->nul = find(r, before, r->length, '\0');
    if (r->cr == before)
        r->cr = find(r, before, r->length, '\r');
}

// Makes the block begin at the line that starts at at, so that a line that
// the block cut off can be read whole.
static void keep_line(text_reader *r)
{
    size_t n = r->length - r->at;
    if (n > 0)
        memmove(r->block, r->block + r->at, n);
    r->nul -= r->at;
    r->cr -= r->at;
    r->length = n;
    r->at = 0;
}

// What is said of line number (from 1) of length bytes, its end left out,
// that holds no NUL byte nor CR: more lines than a file may have, or a line
// too long. Returns 0, or -1 with *error.
static int limit_fault(uint32_t number, size_t length, text_error *error)
{
    if (number > text_lines_max) {
        text_fault(error, number, "more than %lu lines",
                   static_cast<unsigned long>(text_lines_max));
        return -1;
    }
    if (length > text_line_max) {
        text_fault(error, number, "the line is longer than %lu bytes",
                   static_cast<unsigned long>(text_line_max));
        return -1;
    }
    return 0;
}

// What is wrong with the line of n bytes at from, its line end left out, or
// 0; a CR right before its end is its CRLF. The first fault in the line
// is the one said.
static int line_fault(const text_reader *r, size_t from, size_t n, uint32_t number,
                      text_error *error)
{
    size_t plain = n > 0 && r->block[from + n - 1] == '\r' ? n - 1 : n;
    size_t nul = r->nul < from + n ? r->nul - from : n;
    size_t cr = r->cr < from + plain ? r->cr - from : n;
    size_t longest = plain > text_line_max ? text_line_max : n;
    if (nul < n && nul <= cr && nul <= longest) {
        text_fault(error, number, "the line holds a NUL byte");
        return -1;
    }
    if (cr < n && cr <= longest) {
        text_fault(error, number, "the line ends in CR alone");
        return -1;
    }
    if (longest < n)
        return limit_fault(number, n, error);
    return 0;
}

// The NUL and the CR found so far, once a line is passed: looked for again
// in the rest of the block.
static void pass_line(text_reader *r)
{
    if (r->nul < r->at)
        r->nul = find(r, r->at, r->length, '\0');
    if (r->cr < r->at)
        r->cr = find(r, r->at, r->length, '\r');
}

// Reads the first bytes, enough to tell a byte-order mark, however a pipe
// hands them over.
static void begin(text_reader *r)
{
    while (r->length < 3 && !r->ended && r->error == 0)
        fill(r);
    if (r->length >= 3 && memcmp(r->block, "\xEF\xBB\xBF", 3) == 0)
        r->at = 3;
    r->started = 1;
    pass_line(r);
}

int text_next_line(text_reader *r, text_line *line, text_error *error)
{
    uint32_t number = r->lines + 1;
    if (!r->started)
        begin(r);
    size_t end = 0;
    for (;;) {
        end = find(r, r->at, r->length, '\n');
        if (end < r->length || r->ended || r->error != 0)
            break;
        // A line longer than any line may be, with no end in sight, is
        // refused as soon as that is known: no input is read for ever.
        if (r->length - r->at > text_line_max + 1) {
            if (line_fault(r, r->at, r->length - r->at, number, error) != 0)
                return -1;
        }
        keep_line(r);
        fill(r);
    }
    if (r->error != 0) {
        error->line = 0;
        error->error = r->error;
        error->why[0] = '\0';
        return -1;
    }
    size_t from = r->at;
    size_t n = end - from;
    int has_end = end < r->length;
    if (!has_end && n == 0)
        return 0;
    // Most lines are plain: short, with no NUL byte nor CR.
    if ((number > text_lines_max || n > text_line_max || r->nul < end || r->cr < end) &&
        (limit_fault(number, 0, error) != 0 || line_fault(r, from, n, number, error) != 0))
        return -1;
    r->at = has_end ? end + 1 : end;
    pass_line(r);
    r->lines = number;
    // A CR that ends the line is its CRLF, or the end of its file.
    if (n > 0 && r->block[from + n - 1] == '\r')
        n--;
    line->number = number;
    line->text = r->block + from;
    line->length = static_cast<uint32_t>(n);
    line->comment = nullptr;
    line->comment_length = 0;
    line->has_end = has_end;
    return 1;
}

void text_cut_comment(text_line *line)
{
    const char *hash = static_cast<const char *>(memchr(line->text, '#', line->length));
    if (hash == nullptr)
        return;
    line->comment = hash + 1;
    line->comment_length = line->length - static_cast<uint32_t>(hash - line->text) - 1;
    line->length = static_cast<uint32_t>(hash - line->text);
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

static constexpr text_byte_table make_kinds()
{
    text_byte_table t{};
    for (int c = 0; c < 256; c++) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        bool hex = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        t.of[c] = static_cast<uint8_t>(
            (letter || digit || c == '_' ? text_name : 0) | (letter || c == '_' ? text_first : 0) |
            (hex ? text_hex : 0) | (c == ' ' || c == '\t' ? text_blank : 0) |
            (c == '\n' || c == '\r' || c == '#' ? text_stop : 0));
    }
    return t;
}

static constexpr text_byte_table make_digits()
{
    text_byte_table t{};
    for (int c = 0; c < 256; c++)
        t.of[c] = static_cast<uint8_t>(c >= '0' && c <= '9'   ? c - '0'
                                       : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                              : 16);
    return t;
}

// Both known when the tool is built: nothing of them is done at a run.
extern const text_byte_table text_kinds = make_kinds();
extern const text_byte_table text_digits = make_digits();
// Puts text on standard error, escaped.
static void put_escaped(const char *text)
{
    std::string shown = escaped(text, escape_mode::terminal);
    text_put(shown.data(), shown.size());
}

void text_print_path(const char *path)
{
    put_escaped(path);
}

void text_print_place(const text_place &at)
{
    if (at.file == nullptr)
        return;
    text_print_path(at.file);
    fprintf(stderr, ":%lu: ", static_cast<unsigned long>(at.line));
}

void text_report(const char *file, const text_error &error, const text_place &named_at)
{
    fputs(FEREGTOOL_NAME ": ", stderr);
    text_print_place(named_at);
    text_print_path(file);
    if (error.line != 0)
        fprintf(stderr, ":%lu", static_cast<unsigned long>(error.line));
    // A word of the file quoted in the reason shows its control bytes as
    // the file's name does.
    fputs(": ", stderr);
    put_escaped(error.why[0] != '\0' ? error.why : strerror(error.error));
    fputc('\n', stderr);
}
