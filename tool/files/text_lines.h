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

#include "text_open.h"

// The longest line, its end (LF or CRLF) left out.
const uint32_t text_line_max = 256;

// The most lines a file may have: so that no input, however long, is read
// for more than a moment.
const uint32_t text_lines_max = 1048576;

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

// Says on standard error what is wrong with file: "feregtool: FILE: reason"
// or "feregtool: FILE:LINE: what", the file's control bytes as \xHH; after
// "feregtool: ", the place that named the file, when it has one.
void text_report(const char *file, const text_error &error, const text_place &named_at = {});

#endif
