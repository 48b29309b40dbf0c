// Text files as the system opens them: a file named by the user, opened so
// that nothing planted (a device, a FIFO) is waited on, told apart from
// standard input by its identity, and what is wrong with it as a
// FILE:LINE: what for the readers above.
#ifndef TEXT_OPEN_H
#define TEXT_OPEN_H

#include <cstddef>
#include <cstdint>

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

// Opens path ("-" for standard input) for reading as it is, without the C
// library's streams. Returns the descriptor, or -1
// with the reason in *error (line 0).
int text_open(const char *path, text_error *error);

// Whether fd, which text_open opened, is the very file that standard input
// is, by whatever name it was opened (/dev/stdin, /proc/self/fd/0, the
// file that standard input was redirected from): told by the file's
// identity, not its name. 0 when standard input is closed.
int text_is_standard_input(int fd);

// Whether a and b, both open, are the same file, by its identity.
int same_open_file(int a, int b);

// Whether path names the file open as fd (STDIN_FILENO for standard input,
// which counts only while it was open when the run began), told without
// opening path: a FIFO that is standard input, whose writer has finished,
// would wait for ever to be opened again. 0 where the system cannot tell.
int text_names_open_file(const char *path, int fd);

// Whether fd is a terminal, which a program reads as what is typed.
int text_is_terminal(int fd);

// The size of the file open as fd when it is a regular file, or -1 (a
// pipe, a FIFO, a terminal): what a reader may make room for at once.
long long text_size(int fd);

// Closes what text_open opened; standard input stays open.
void text_close(int fd);

// Reads up to size bytes of fd, as read() does: the count, 0 at the end,
// or -1 with errno.
long text_read(int fd, char *buffer, size_t size);

// Puts length bytes of UTF-8 text on standard error so that the console
// shows them as typed.
void text_put(const char *text, size_t length);

#endif
