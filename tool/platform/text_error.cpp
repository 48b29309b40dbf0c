#include <cstdarg>
#include <cstdio>

#include "text_open.h"

// A C variadic, so that the compiler checks each format against its
// arguments as it does printf's.
void text_fault(text_error *error, uint32_t line, const char *format, ...) // NOLINT(cert-dcl50-cpp)
{
    error->line = line;
    error->error = 0;
    va_list args;
    va_start(args, format);
    vsnprintf(error->why, sizeof error->why, format, args);
    va_end(args);
}
