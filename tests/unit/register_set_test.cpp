/*
 * Tests read_register_set by writing each case's text to a temporary file, reading it into the one
 * global set and copying the entries back out for comparison. The accepted forms are covered:
 * hand-written lines, a saved set whose first line is a header, CRLF, a byte-order mark, comments
 * and masks. Refused input is checked by the first line at fault and the exact reason. The limits
 * are checked too: bytes a line, lines a file and registers a set. Each read clears the register
 * store first, so no case sees entries left by an earlier one.
 */
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "register_set.h"

namespace
{

// The largest set, read into storage of its own as a run does.
register_set set;

// A saved header, only when it is the first line, sets set.saved and makes the reader demand every
// register of 0x001C-0x001F, once each and ascending; a comment such as "# 0x001E read failed -5"
// stands in for its register.
#define SAVED_HEADER "# feregtool 1.1.0 span 1 chan 3 registers 0x001C-0x001F\n"
// The same header ending in CRLF, to show it is still recognised, even after a byte-order mark.
#define SAVED_HEADER_CRLF "# feregtool 1.1.0 span 1 chan 3 registers 0x001C-0x001F\r\n"
// Every error in a saved set ends with this advice, so the expected reasons append it.
#define EDITED "; if the set was edited on purpose, delete its first line"

struct Entry {
    uint32_t reg;
    unsigned value;
    uint32_t line;
};

// Reads text as a file; returns the result, with the entries or the error.
int read_text(const std::string &text, std::vector<Entry> *entries, text_error *error)
{
    // The test returns -2 when no temporary file can be made, which no case expects, so it cannot
    // pass for the reader's -1.
    FILE *f = tmpfile();
    if (f == nullptr)
        return -2;
    fwrite(text.data(), 1, text.size(), f);
    // Without the rewind the reader would start at the end of what was just written and find
    // nothing.
    rewind(f);
    *error = text_error{};
    // Every case reads into the same global set, so the store is emptied first.
    register_store_clear();
    int result = read_register_set(f, -1, &set, error);
    fclose(f);
    // Entries are copied whatever the result, so after a failure got holds what the reader left in
    // set.
    entries->clear();
    for (uint32_t i = 0; i < set.count; i++)
        entries->push_back({set.entries[i].reg, set.entries[i].value, set.entries[i].line});
    return result;
}

struct ReadCase {
    const char *name;
    std::string text;
    std::vector<Entry> want;
    // Only a header as the very first line counts: one after a blank line is a comment, and one
    // with text after its range is not a header.
    bool saved = false; // it begins with save's header, which a load goes by
};

TEST(ReadRegisterSet, ReadsRegistersInTheFilesOrder)
{
    const ReadCase cases[] = {
        {"one line without its end", "1c 0a", {{0x1C, 0x0A, 1}}},
        {"saved form",
         "# feregtool 1.1.0 span 1 chan 3 registers 0x001C-0x001D\n0x001C 0x0A\n"
         "0x001D 0x00\n",
         {{0x1C, 0x0A, 2}, {0x1D, 0x00, 3}},
         true},
        {"CRLF", "0x1C 0x0A\r\n0x1D 0xff\r\n", {{0x1C, 0x0A, 1}, {0x1D, 0xFF, 2}}},
        {"CRLF on the last line only", "1 2\n3 4\r\n", {{1, 2, 1}, {3, 4, 2}}},
        {"CR ending the last line", "1 2\r", {{1, 2, 1}}},
        {"blanks, tabs and either case", " \t0X1c\t \t0Xa \t\n", {{0x1C, 0x0A, 1}}},
        {"blank and comment lines count as lines", "\n# x\n   \n\t# y\n5 6 # z\n", {{5, 6, 5}}},
        {"comment right after the byte", "5 6#z", {{5, 6, 1}}},
        {"plus sign", "+1f +a", {{0x1F, 0x0A, 1}}},
        {"register twice", "20 1\n20 2\n", {{0x20, 1, 1}, {0x20, 2, 2}}},
        {"largest register and byte", "ffffffff ff", {{0xFFFFFFFF, 0xFF, 1}}},
        {"many leading zeros", "0000000000000000001f 00000000000a", {{0x1F, 0x0A, 1}}},
        {"a UTF-8 byte-order mark before the first line",
         "\xEF\xBB\xBF# Notepad\n1 2\n",
         {{1, 2, 2}}},
        {"a saved set whole",
         SAVED_HEADER "0x001C 0x0A\n0x001D 0x00\n# 0x001E read failed -5\n0x001F 0x01\n",
         {{0x1C, 0x0A, 2}, {0x1D, 0x00, 3}, {0x1F, 0x01, 5}},
         true},
        {"a saved set with a byte-order mark, blank lines, comments and CRLF",
         "\xEF\xBB\xBF" SAVED_HEADER_CRLF
         "\r\n# kept from channel 1/3\r\n0x1c 0xa # note\r\n0x1D 0x00\r\n"
         "# 0x001E not read\r\n0x1F 1\r\n\r\n",
         {{0x1C, 0x0A, 4}, {0x1D, 0x00, 5}, {0x1F, 0x01, 7}},
         true},
        {"a header edited away is a set written by hand",
         "# feregtool 1.1.0 span 1 chan 3 registers 0x001C-0x001F, edited\n0x1D 0x00",
         {{0x1D, 0, 2}}},
        {"a header on another line than the first is a comment",
         "\n" SAVED_HEADER "0x1D 0x00",
         {{0x1D, 0, 3}}},
        {"the last register of all",
         "# feregtool 1.1.0 span 1 chan 3 registers 0xFFFFFFFF-0xFFFFFFFF\n"
         "0xFFFFFFFF 0x01\n",
         {{0xFFFFFFFF, 1, 2}},
         true},
    };
    for (const auto &c : cases) {
        std::vector<Entry> got;
        text_error error{};
        ASSERT_EQ(read_text(c.text, &got, &error), 0) << c.name << ": " << error.why;
        // saved is compared as true or false, so any nonzero flag matches.
        EXPECT_EQ(set.saved != 0, c.saved) << c.name;
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].reg, c.want[i].reg) << c.name;
            EXPECT_EQ(got[i].value, c.want[i].value) << c.name;
            EXPECT_EQ(got[i].line, c.want[i].line) << c.name;
        }
    }
}

struct ErrorCase {
    std::string text;
    uint32_t line;
    const char *why;
};

TEST(ReadRegisterSet, NamesTheFirstLineInError)
{
    // 257 spaces, one past the longest line the reader takes.
    const std::string long_line(257, ' ');
    const ErrorCase cases[] = {
        {"1c\n", 1, "a register without its byte"},
        {"1c 0a 0b 1\n", 1, "more than a register, its byte and its mask"},
        {"1c 0a 100\n", 1, "the mask is above 0xFF"},
        {"1c 0a -1\n", 1, "the mask is negative"},
        // A line that compares no bit would match any card.
        {"1 2\n1c 0a 0\n", 2, "the mask checks no bit"},
        {"1c 0a 0x00 # nothing\n", 1, "the mask checks no bit"},
        {"1c 0a 0g\n", 1, "the mask is not a hexadecimal number"},
        {"1c 100\n", 1, "the byte is above 0xFF"},
        {"1c 123456789\n", 1, "the byte is above 0xFF"},
        {"100000000 1\n", 1, "the register is above 0xFFFFFFFF"},
        {"123456789abcdef0123 1\n", 1, "the register is above 0xFFFFFFFF"},
        {"-1 0\n", 1, "the register is negative"},
        {"1 -0\n", 1, "the byte is negative"},
        {"1 2\n1c 0g\n", 2, "the byte is not a hexadecimal number"},
        {"1c, 0a\n", 1, "the register is not a hexadecimal number"},
        {"0x 1\n", 1, "the register is not a hexadecimal number"},
        {"1 0x\n", 1, "the byte is not a hexadecimal number"},
        {"reg 1\n", 1, "the register is not a hexadecimal number"},
        {"1=2\n", 1, "the register is not a hexadecimal number"},
        {"1\v2\n", 1, "the register is not a hexadecimal number"},
        {"1 2\r\r\n", 1, "the line ends in CR alone"},
        {"1 2\n3 4\r5 6\r", 2, "the line ends in CR alone"},
        {"# a comment\r1 2\n", 1, "the line ends in CR alone"},
        {std::string("1 \0002\n", 5), 1, "the line holds a NUL byte"},
        {std::string("1 2 #\0x\n", 8), 1, "the line holds a NUL byte"},
        {"1 2\n" + long_line.substr(0, 253) + "1 2\n" + long_line + "\n", 3,
         "the line is longer than 256 bytes"},
        {"\xEF\xBB 1 2\n", 1, "the register is not a hexadecimal number"},
        // Nothing to compare or load is no match.
        {"", 0, "the set holds no register"},
        {"\xEF\xBB\xBF", 0, "the set holds no register"},
        {"# nothing\n\n  \t\n# 1 2\n", 0, "the set holds no register"},
        {SAVED_HEADER "# 0x001C read failed -5\n# 0x001D read failed -5\n# 0x001E read failed -5\n"
                      "# 0x001F read failed -5\n",
         0, "the set holds no register"},
        // A saved set is whole, or it is refused where it falls short.
        {SAVED_HEADER "0x001C 0x0A\n0x001D 0", 3,
         "the set ends inside a line, cut short; its header names 0x001C-0x001F" EDITED},
        {SAVED_HEADER "0x001C 0x0A\n0x001D 0x", 3,
         "the set ends inside a line, cut short; its header names 0x001C-0x001F" EDITED},
        {SAVED_HEADER "0x001C 0x0A\n0x001D 0x00\r", 3,
         "the set ends inside a line, cut short; its header names 0x001C-0x001F" EDITED},
        {SAVED_HEADER "0x001C 0x0A\n# 0x001D read fai", 3,
         "the set ends inside a line, cut short; its header names 0x001C-0x001F" EDITED},
        {SAVED_HEADER "0x001C 0x0A\n0x001D 0x00\n", 3,
         "the set ends before register 0x001E, which its header names (0x001C-0x001F)" EDITED},
        {SAVED_HEADER, 1,
         "the set ends before register 0x001C, which its header names (0x001C-0x001F)" EDITED},
        {SAVED_HEADER "0x001C 0x0A\n0x001E 0x00\n", 3,
         "the set lacks register 0x001D, which its header names (0x001C-0x001F)" EDITED},
        {SAVED_HEADER "0x001C 0x0A\n# 0x001E read failed -5\n", 3,
         "the set lacks register 0x001D, which its header names (0x001C-0x001F)" EDITED},
        {SAVED_HEADER "0x001C 0x0A\n0x001D 0x00\n0x001D 0x00\n", 4,
         "register 0x001D is out of order or given twice; its header names each of 0x001C-0x001F "
         "once, in "
         "ascending order" EDITED},
        {SAVED_HEADER "0x001B 0x0A\n", 2,
         "register 0x001B is outside the range its header names (0x001C-0x001F)" EDITED},
        {SAVED_HEADER "0x001C 0\n0x001D 0\n0x001E 0\n0x001F 0\n0x0020 0\n", 6,
         "register 0x0020 is outside the range its header names (0x001C-0x001F)" EDITED},
        // A good line after a bad one is never reached.
        {"1 2\n3\n4 5\n", 2, "a register without its byte"},
    };
    // A refusal is checked for -1, the first line at fault and the exact reason; later lines never
    // change the reported one.
    for (const auto &c : cases) {
        std::vector<Entry> got;
        text_error error{};
        EXPECT_EQ(read_text(c.text, &got, &error), -1) << c.why;
        EXPECT_EQ(error.line, c.line) << c.why;
        EXPECT_STREQ(error.why, c.why);
    }
}

TEST(ReadRegisterSet, TakesLinesOfUpTo256Bytes)
{
    // 256 bytes, and its CRLF, is a line; 257 is not, CR or no CR.
    std::string line = "1 2" + std::string(253, ' ');
    std::vector<Entry> got;
    text_error error{};
    EXPECT_EQ(read_text(line + "\r\n", &got, &error), 0);
    EXPECT_EQ(read_text(line, &got, &error), 0);
    // One more space makes 257 bytes, refused with or without a CR before the newline.
    EXPECT_EQ(read_text(line + " \n", &got, &error), -1);
    EXPECT_EQ(read_text(line + " \r\n", &got, &error), -1);
    EXPECT_STREQ(error.why, "the line is longer than 256 bytes");
    // A CR inside a line is refused where it stands.
    EXPECT_EQ(read_text(line + "\r" + std::string(300, ' ') + "\n", &got, &error), -1);
    EXPECT_EQ(error.line, 1U);
    EXPECT_STREQ(error.why, "the line ends in CR alone");
}

TEST(ReadRegisterSet, StopsAfterAMillionLines)
{
    // However many lines a file holds, it is read for a moment at most.
    std::string lines(text_lines_max - 1, '\n');
    std::vector<Entry> got;
    text_error error{};
    ASSERT_EQ(read_text("1 2\n" + lines, &got, &error), 0) << error.why;
    EXPECT_EQ(got.size(), 1U);
    ASSERT_EQ(read_text("1 2\n" + lines + "\n", &got, &error), -1);
    EXPECT_EQ(error.line, text_lines_max + 1);
    EXPECT_STREQ(error.why, "more than 1048576 lines");
}

TEST(ReadRegisterSet, ReadsAMaskWhereALineGivesOne)
{
    std::vector<Entry> got;
    text_error error{};
    // The third number is a mask: absent it is 0xFF, and a plus sign and 0X prefix are taken as in
    // the register and byte.
    ASSERT_EQ(read_text("1f 80 80\n20 5a\n21 0x1 +0Xf # low nibble\n22 0 01\n", &got, &error), 0);
    const uint8_t masks[] = {0x80, 0xFF, 0x0F, 0x01};
    ASSERT_EQ(got.size(), 4U);
    for (uint32_t i = 0; i < 4; i++)
        EXPECT_EQ(set.entries[i].mask, masks[i]) << i;
    // The byte 0x1 is kept as written even though the mask 0x0F is wider.
    EXPECT_EQ(got[2].value, 1U);
}

TEST(ReadRegisterSet, HoldsAtMost65536Registers)
{
    std::string text;
    // Registers repeat every ten lines; a hand-written set takes a register twice, so the limit
    // counts lines with a register, not distinct registers.
    for (uint32_t i = 0; i < register_set_max; i++)
        text += std::to_string(i % 10) + " 1\n";
    std::vector<Entry> got;
    text_error error{};
    // A full set still takes comment and blank lines after its last register.
    ASSERT_EQ(read_text(text + "# more lines, but no register\n\n", &got, &error), 0);
    EXPECT_EQ(got.size(), register_set_max);
    EXPECT_EQ(got.back().line, register_set_max);

    // The leading comment moves each register down a line, so the extra register sits on line
    // register_set_max + 2.
    ASSERT_EQ(read_text("# first\n" + text + "1 2\n", &got, &error), -1);
    EXPECT_EQ(error.line, register_set_max + 2);
    EXPECT_STREQ(error.why, "more than 65536 registers");
}

} // namespace
