/*
 * Checks the number readers against tables of words, each row giving the word, the reader's answer
 * and the value it must leave. decimal_number and hex_number read a whole command-line argument,
 * clamping a decimal to the int32_t range and a hex number to 32 bits, while duration_ms takes
 * only digits then ms or s. text_hex_number is the file reader with its own limit, and it reports
 * a number_* status rather than 1 or 0. Each loop seeds the output with a sentinel, so the test
 * sees whether the reader wrote it, even on refusal.
 */
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

#include "numbers.h"

namespace
{

struct DecimalCase {
    const char *text;
    int well_formed;
    int32_t want;
};

// A decimal out of range clamps and never wraps: 2147483648 gives INT32_MAX, and 4294967297 (2^32
// + 1) gives INT32_MAX, not 1.
TEST(DecimalNumber, ReadsTheWholeArgumentAndSaturates)
{
    const DecimalCase cases[] = {
        {"0", 1, 0},
        {"42", 1, 42},
        {"  7", 1, 7},
        {"7 \t", 1, 7},
        {"\t\n\v\f\r9\r\n", 1, 9},
        {"+5", 1, 5},
        {"-5", 1, -5},
        {"-0", 1, 0},
        {"010", 1, 10},
        {"00000000000000000000012", 1, 12},
        {"2147483647", 1, INT32_MAX},
        {"2147483648", 1, INT32_MAX},
        {"-2147483647", 1, -2147483647},
        {"-2147483648", 1, INT32_MIN},
        {"-2147483649", 1, INT32_MIN},
        {"99999999999999999999999", 1, INT32_MAX},
        {"-99999999999999999999999", 1, INT32_MIN},
        {"4294967297", 1, INT32_MAX},
        // Anything but the number is refused, and gives 0.
        {"2x", 0, 0},
        {"1 2", 0, 0},
        {"0x10", 0, 0},
        {"99999999999x", 0, 0},
        {"x", 0, 0},
        {"", 0, 0},
        {" ", 0, 0},
        {"-", 0, 0},
        {"+-1", 0, 0},
        {"- 1", 0, 0},
        {"1.0", 0, 0},
    };
    for (const auto &c : cases) {
        // A value the reader must overwrite: a refused word is expected to leave 0, not this
        // pattern.
        int32_t value = 0x5A5A5A5A;
        EXPECT_EQ(decimal_number(c.text, &value), c.well_formed) << '"' << c.text << '"';
        EXPECT_EQ(value, c.want) << '"' << c.text << '"';
    }
}

struct HexCase {
    const char *text;
    int well_formed;
    uint32_t want;
};

// A minus negates modulo 2^32 as scanf's %x does, so -1 gives 0xFFFFFFFF and -ffffffff gives 1. A
// magnitude past 32 bits gives 0xFFFFFFFF whatever its sign, so -100000000 gives 0xFFFFFFFF rather
// than its negation.
TEST(HexNumber, ReadsTheWholeArgumentLikeScanfHex)
{
    const HexCase cases[] = {
        {"1f", 1, 0x1F},
        {"1F", 1, 0x1F},
        {"0x1F", 1, 0x1F},
        {"0X1f", 1, 0x1F},
        {"  \t1f", 1, 0x1F},
        {"1f  \r\n", 1, 0x1F},
        {"+1f", 1, 0x1F},
        {"0000000000000000001f", 1, 0x1F},
        {"0", 1, 0},
        {"-0", 1, 0},
        {"0x0", 1, 0},
        {"ffffffff", 1, 0xFFFFFFFF},
        {"0xFFFFFFFF", 1, 0xFFFFFFFF},
        {"-1", 1, 0xFFFFFFFF},
        {"-0x1", 1, 0xFFFFFFFF},
        {"-ffffffff", 1, 1},
        {"100000000", 1, 0xFFFFFFFF},
        {"-100000000", 1, 0xFFFFFFFF},
        {"123456789abcdef0123", 1, 0xFFFFFFFF},
        {"12345", 1, 0x12345},
        // Every character a hexadecimal digit: a number, whatever was meant.
        {"0b1010", 1, 0xB1010},
        // Anything but the number is refused, and gives 0.
        {"1fh", 0, 0},
        {"4O", 0, 0},
        {"0x", 0, 0},
        {"-0x", 0, 0},
        {"0xg", 0, 0},
        {"0x0x1", 0, 0},
        {"1 2", 0, 0},
        {"123456789abcdef0123z", 0, 0},
        {"", 0, 0},
        {" ", 0, 0},
        {"\t", 0, 0},
        {"-", 0, 0},
        {"+", 0, 0},
        {"+-1", 0, 0},
        {"--1", 0, 0},
        {"- 1", 0, 0},
        {"g", 0, 0},
        {"reg20", 0, 0},
        {"x1f", 0, 0},
        {"zz", 0, 0},
    };
    for (const auto &c : cases) {
        uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(hex_number(c.text, &value), c.well_formed) << '"' << c.text << '"';
        EXPECT_EQ(value, c.want) << '"' << c.text << '"';
    }
}

// The answer has three values: 1 for a duration, 0 for a malformed word, and -1 for a well-formed
// one over a day. 86400s is 86400000 ms and is taken, while 86401s gives -1.
TEST(DurationMs, TakesDigitsThenMsOrSOnly)
{
    const struct {
        const char *text;
        int result;
        uint32_t want;
    } cases[] = {
        {"250ms", 1, 250},
        {"5s", 1, 5000},
        {"0s", 1, 0},
        {"0ms", 1, 0},
        {"007ms", 1, 7},
        {"86400s", 1, 86400000},
        {"86400000ms", 1, 86400000},
        {"86401s", -1, 0},
        {"86400001ms", -1, 0},
        {"99999999999999999999999s", -1, 0},
        {"300", 0, 0},
        {"1.5s", 0, 0},
        {"5 s", 0, 0},
        {" 5s", 0, 0},
        {"5s ", 0, 0},
        {"2h", 0, 0},
        {"5S", 0, 0},
        {"5msx", 0, 0},
        {"+5s", 0, 0},
        {"-5s", 0, 0},
        {"ms", 0, 0},
        {"", 0, 0},
    };
    for (const auto &c : cases) {
        uint32_t ms = 0xDEADBEEF;
        EXPECT_EQ(duration_ms(c.text, &ms), c.result) << '"' << c.text << '"';
        // Unlike the other readers, a refusal of either kind leaves ms untouched, so the sentinel
        // must survive.
        EXPECT_EQ(ms, c.result == 1 ? c.want : 0xDEADBEEF) << '"' << c.text << '"';
    }
}

} // namespace

// One grammar for every reader: what the command line reads as a number, a
// file reads as one too; a file refuses a minus and too many digits, where
// the command line wraps and saturates.
TEST(ReadHex, OneGrammarForFilesAndTheCommandLine)
{
    // Each word goes through both readers: the file reader with a limit of 0xFF, then hex_number
    // on the same value.
    struct Case {
        const char *word;
        int file;       // text_hex_number, limit 0xFF
        uint32_t value; // when number_ok
        int line;       // hex_number's answer
        uint32_t wraps; // hex_number's value
    };
    const Case cases[] = {
        {"1f", number_ok, 0x1F, 1, 0x1F},
        {"0X1f", number_ok, 0x1F, 1, 0x1F},
        {"+a5", number_ok, 0xA5, 1, 0xA5},
        {"00000000000ff", number_ok, 0xFF, 1, 0xFF},
        {"100", number_too_big, 0, 1, 0x100},
        {"123456789", number_too_big, 0, 1, 0xFFFFFFFF},
        {"-1", number_negative, 0, 1, 0xFFFFFFFF},
        {"-zz", number_negative, 0, 0, 0},
        {"0x", number_bad, 0, 0, 0},
        {"0xg", number_bad, 0, 0, 0},
        {"x1", number_bad, 0, 0, 0},
        {"+", number_bad, 0, 0, 0},
        {"+-1", number_bad, 0, 0, 0},
        {"1f.", number_bad, 0, 0, 0},
        {"", number_bad, 0, 0, 0},
    };
    for (const auto &c : cases) {
        // The file reader's value is checked only on number_ok; after that, hex_number must
        // overwrite it whatever it answers.
        uint32_t value = 7;
        const char *end = c.word + strlen(c.word);
        EXPECT_EQ(text_hex_number(c.word, end, 0xFF, &value), c.file) << c.word;
        if (c.file == number_ok) {
            EXPECT_EQ(value, c.value) << c.word;
        }
        EXPECT_EQ(hex_number(c.word, &value), c.line) << c.word;
        EXPECT_EQ(value, c.wraps) << c.word;
    }
}
