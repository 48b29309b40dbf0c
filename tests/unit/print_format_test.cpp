/*
 * Checks print_format against the C library's vsnprintf, given the same format and arguments, with
 * vsnprintf as the reference. print_format hands its text to a callback, which gathers it in a
 * string that each call clears.
 */
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "print_format.h"

namespace
{

// Shared by keep and ours, so one call to ours must finish before the next.
std::string printed;

void keep(const char *text, size_t length)
{
    printed.append(text, length);
}

std::string ours(const char *format, ...) // NOLINT(cert-dcl50-cpp)
{
    printed.clear();
    va_list args;
    va_start(args, format);
    print_format(keep, format, args);
    va_end(args);
    return printed;
}

std::string libc(const char *format, ...) // NOLINT(cert-dcl50-cpp)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf consumes args, so the second call needs its own copy.
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, format, args);
    // One more byte for the terminating NUL that vsnprintf writes, which resize then drops.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    va_end(args);
    text.resize(static_cast<size_t>(n));
    return text;
}

// Both formatters given the same format and arguments, so that each case
// is written once; the C library's is the reference.
#define SAME(...) EXPECT_EQ(ours(__VA_ARGS__), libc(__VA_ARGS__)) << #__VA_ARGS__

TEST(PrintFormat, PrintsAsTheCLibraryDoes)
{
    // The tool's own lines.
    SAME("FE READ Reg=0x%04X Data=%02X\n", 0x1FU, 0x0AU);
    SAME("FE READ Reg=0x%04X Data=%02X\n", 0x12345U, 0xFFU);
    SAME("Reg=0x%04lX %s=%lu\n", 0xFFFFUL, "FIELD", 12345UL);
    SAME("%lums %03lu", 0UL, 7UL);
    SAME("%03lu|%03lu", 1234UL, ULONG_MAX);
    SAME("%.*s|", 3, "abcdef");
    SAME("%.*s|", 0, "abc");
    SAME("%.*s|", 10, "abc");
    SAME("%*s|%*s|", 6, "ab", -6, "ab");
    SAME("%-8s|%8s|", "ab", "ab");
    SAME("%c%c%%", 'a', '\n');
    // Signed numbers at their bounds, and the flags.
    SAME("%d %i %d %d", INT_MIN, INT_MAX, -1, 0);
    SAME("%ld %lld %lld", LONG_MIN, LLONG_MIN, LLONG_MAX);
    SAME("%+d % d %+d % d", 5, 5, -5, -5);
    SAME("%05d|%-5d|%-05d|%5.3d|%.0d|%.0x|", -42, 42, 42, 7, 0, 0U);
    SAME("%08.3d|%-08d|%#x %#X %#x", 7, 7, 255U, 255U, 0U);
    SAME("%x %X %u %lu %llu %zu", UINT_MAX, 0xABCDEFU, UINT_MAX, ULONG_MAX, ULLONG_MAX, SIZE_MAX);
    // With %hh and %h the argument is narrowed, so 300 printed as an unsigned char gives 44.
    SAME("%hhu %hhd %hu %hd", 300, 200, 70000, 40000);
    SAME("%s", "");
    SAME("no conversion at all");
    SAME("%20.10d|%-20.10d|", 123, -123);
}

TEST(PrintFormat, PrintsAStringOfAnyLength)
{
    std::string path(100000, 'p');
    EXPECT_EQ(ours("File=%s\n", path.c_str()), "File=" + path + "\n");
    // A width of 40000 pads "x" with 39999 spaces.
    EXPECT_EQ(ours("%*s|", 40000, "x"), std::string(39999, ' ') + "x|");
}

} // namespace
