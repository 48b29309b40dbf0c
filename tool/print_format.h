// printf's formatting, done by the tool itself: every run prints, and the
// C library's printf would cost each run the loader's resolving it and its
// stream's buffer, several times what formatting a line takes.
#ifndef PRINT_FORMAT_H
#define PRINT_FORMAT_H

#include <cstdarg>
#include <cstddef>

// Where formatted text goes, a piece at a time.
using print_sink = void (*)(const char *text, size_t length);

// Formats as vprintf does and hands the text to put in pieces. Conversions:
// d i u x X c s and %, with the flags - 0 + space #, a width and a precision
// (either of them * as well), and the lengths hh h l ll z. A string may be
// of any length.
void print_format(print_sink put, const char *format, va_list args);

#endif
