// The lexical layer of the tool's text files (register sets, register maps):
// lines of words, hexadecimal numbers, comments from # to the end of the
// line, and errors reported as FILE:LINE: what. Each reader on top of it
// says only what its lines mean.
#ifndef TEXT_LINES_H
#define TEXT_LINES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

// One line of a file, its end left out. Its text lies in the reader's
// block, until the next line is read, and the byte after it is a CR or an
// LF: a word of it ends at one of those, a blank or a #.
struct text_line {
    uint32_t number;     // from 1
    const char *text;    // the line, up to its comment once text_cut_comment
    uint32_t length;     // of text
    const char *comment; // after the #, or nullptr: set by text_cut_comment
    uint32_t comment_length;
    int has_end; // it ends in LF (or CRLF), not at the file's end
};

// Parts a line's comment, from # to its end, from its text.
void text_cut_comment(text_line *line);

// How much of a file one read takes.
const size_t text_block_size = 8192;

// A file read a block at a time, from a stream (tests) or a descriptor (a
// run), and checked a block at a time: NUL bytes and CRs are looked for
// over each block at once, and lines are handed out where they lie.
struct text_reader {
    FILE *in;
    int fd;
    int error; // the error number of a read that failed
    int ended; // the file's end was read
    size_t at;
    size_t length;
    size_t nul; // the first NUL byte at or after at, or length
    size_t cr;  // the first CR at or after at, or length
    uint32_t lines;
    int started;
    char block[text_block_size + 1]; // and an LF after what it holds
};

// Starts reading in, or fd when in is nullptr, from its first byte; a
// UTF-8 byte-order mark there is skipped (Notepad writes one).
void text_start(text_reader *reader, FILE *in, int fd = -1);

// Reads the next line. Returns 1 with *line, 0 at the file's end, or -1
// with *error. A line is refused as soon as it is known to be wrong: a NUL
// byte, a CR that does not end it before an LF, more than text_line_max
// bytes, more than text_lines_max lines.
int text_next_line(text_reader *reader, text_line *line, text_error *error);

// What the bytes of a line are to its readers, a table of bits: a name's
// letters, digits and _ (text_name), what may begin a name (text_first),
// hexadecimal digits (text_hex), blanks, and what ends a line's words (LF,
// CR, #: text_stop).
enum : uint8_t { text_name = 1, text_first = 2, text_hex = 4, text_blank = 8, text_stop = 16 };
struct text_byte_table {
    uint8_t of[256];
};
extern const text_byte_table text_kinds;

inline unsigned text_kind(char c)
{
    return text_kinds.of[static_cast<unsigned char>(c)];
}

// The value of a hexadecimal digit, or 16 for any other byte.
extern const text_byte_table text_digits;

inline unsigned text_digit(char c)
{
    return text_digits.of[static_cast<unsigned char>(c)];
}

// The next word of [*p, end), words being parted by blanks and tabs: returns
// 1 with [*word, *p) the word, or 0 when only blanks are left.
int text_next_word(const char **p, const char *end, const char **word);

// Whether text begins with prefix.
inline bool begins_with(const char *text, const char *prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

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

// Whether fd, which text_open opened, is the very file that standard input
// is, by whatever name it was opened (/dev/stdin, /proc/self/fd/0, the
// file that standard input was redirected from): told by the file's
// identity, not its name. 0 when standard input is closed.
int text_is_standard_input(int fd);

// Whether a and b, both open, are the same file, by its identity.
int text_same_file(int a, int b);

// Whether path names the file open as fd (STDIN_FILENO for standard input,
// which counts only while it was open when the run began), told without
// opening path: a FIFO that is standard input, whose writer has finished,
// would wait for ever to be opened again. 0 where the system cannot tell.
int text_names_open_file(const char *path, int fd);

// Whether fd is a terminal, which a program reads as what is typed.
int text_is_terminal(int fd);

// Closes what text_open opened; standard input stays open.
void text_close(int fd);

// Reads up to size bytes of fd, as read() does: the count, 0 at the end,
// or -1 with errno.
long text_read(int fd, char *buffer, size_t size);

// The length of the UTF-8 character that begins at text (of length bytes
// left), or 0 when the bytes there are no whole, shortest, valid one.
size_t text_utf8_length(const char *text, size_t length);

// How many bytes at text (length bytes left) are shown escaped: 1 for a C0
// control byte or DEL, 2 for a C1 control character in UTF-8 (C2 80 to C2
// 9F, U+0080 to U+009F), 1 for a byte that is no part of a UTF-8
// character, 0 for anything else (a printable character, whole). A
// terminal acts on a control, to forge a line or move the cursor.
size_t text_control_length(const char *text, size_t length);

// Copies length bytes of text into out (size bytes) as given, but each byte
// of a control character as \xHH; stops where out would overflow. Returns
// the bytes written, with no NUL.
size_t text_escaped(const char *text, size_t length, char *out, size_t size);

// How many bytes of text, from at to length, go in a piece of at most most
// bytes: as many as fit, but a piece never ends inside a UTF-8 character,
// so that a character of several bytes reaches a console in one piece;
// bytes that are no character's are cut where they fit.
size_t text_piece(const char *text, size_t at, size_t length, size_t most);

// Prints path on standard error as given, but a control character's bytes
// as \xHH.
void text_print_path(const char *path);

// Where a file was named, for its messages: the line of a sequence that
// names a set. A file that the command line names has none: file nullptr.
struct text_place {
    const char *file;
    uint32_t line;
    int fd; // the file open, while it is read (a sequence), or -1
};

// Prints "FILE:LINE: " of a place on standard error, or nothing for none.
void text_print_place(const text_place &at);

// Puts length bytes of UTF-8 text on standard error so that the console
// shows them as typed.
void text_put(const char *text, size_t length);

// Says on standard error what is wrong with file: "feregtool: FILE: reason"
// or "feregtool: FILE:LINE: what", the file's control bytes as \xHH; after
// "feregtool: ", the place that named the file, when it has one.
void text_report(const char *file, const text_error &error, const text_place &named_at = {});

#endif
