// The lexical layer of the tool's text files (register sets, register maps):
// lines of words, hexadecimal numbers, comments from # to the end of the
// line, and errors reported as FILE:LINE: what. Each reader on top of it
// says only what its lines mean.
#ifndef TEXT_LINES_H
#define TEXT_LINES_H

#include <cstdint>
#include <cstdio>

// The longest line, its end (LF or CRLF) left out.
const uint32_t text_line_max = 256;

// The most lines a file may have: so that no input, however long, is read
// for more than a moment.
const uint32_t text_lines_max = 1048576;

// What is wrong with a file: the line at fault (0 for the file as a whole),
// and either the C library's error number or a text.
struct text_error {
    uint32_t line;
    int error;
    char why[256];
};

// Sets *error to a fault at line, its text formatted as printf does.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
void text_fault(text_error *error, uint32_t line, const char *format, ...);

// One line of a file, its end left out.
struct text_line {
    uint32_t number;     // from 1
    const char *text;    // the line up to its comment
    uint32_t length;     // of text
    const char *comment; // after the #, or nullptr when there is none
    uint32_t comment_length;
    int has_end; // it ends in LF (or CRLF), not at the file's end
};

// A file read a block at a time, from a stream (tests) or a descriptor (a
// run): a character at a time from the C library would cost more than the
// card's accesses do.
struct text_reader {
    FILE *in;
    int fd;
    int error; // the error number of a read that failed
    size_t at;
    size_t length;
    uint32_t lines;
    int started;
    char block[8192];
    char line[text_line_max + 1];
};

// Starts reading in, or fd when in is nullptr, from its first byte; a
// UTF-8 byte-order mark there is skipped (Notepad writes one).
void text_start(text_reader *reader, FILE *in, int fd = -1);

// Reads the next line. Returns 1 with *line, 0 at the file's end, or -1
// with *error. A line is refused as soon as it is known to be wrong: a NUL
// byte, a CR that does not end it before an LF, more than text_line_max
// bytes, more than text_lines_max lines.
int text_next_line(text_reader *reader, text_line *line, text_error *error);

// The next word of [*p, end), words being parted by blanks and tabs: returns
// 1 with [*word, *p) the word, or 0 when only blanks are left.
int text_next_word(const char **p, const char *end, const char **word);

enum { number_ok, number_bad, number_negative, number_too_big };

// A word as a hexadecimal number, as on the command line: an optional plus,
// an optional 0x or 0X followed by a digit, hexadecimal digits of either
// case, and nothing else. Digits past limit are read to the word's end, so
// that any length of digits is told apart from other text.
int text_hex_number(const char *word, const char *end, uint32_t limit, uint32_t *value);

// Opens path ("-" for standard input) for reading as it is, without the C
// library's streams, which would allocate. Returns the descriptor, or -1
// with the reason in *error (line 0).
int text_open(const char *path, text_error *error);

// Closes what text_open opened; standard input stays open.
void text_close(int fd);

// Reads up to size bytes of fd, as read() does: the count, 0 at the end,
// or -1 with errno.
long text_read(int fd, char *buffer, size_t size);

// Copies length bytes of text into out (size bytes) as given, but each
// control byte, which could forge a line or move the cursor, as \xHH; stops
// where out would overflow. Returns the bytes written, with no NUL.
size_t text_escaped(const char *text, size_t length, char *out, size_t size);

// Prints path on standard error as given, but a control byte as \xHH.
void text_print_path(const char *path);

// Puts length bytes of UTF-8 text on standard error so that the console
// shows them as typed.
void text_put(const char *text, size_t length);

// Says on standard error what is wrong with file: "feregtool: FILE: reason"
// or "feregtool: FILE:LINE: what", the file's control bytes as \xHH.
void text_report(const char *file, const text_error &error);

#endif
