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

struct Entry {
    uint32_t reg;
    unsigned value;
    uint32_t line;
};

// Reads text as a file; returns the result, with the entries or the error.
int read_text(const std::string &text, std::vector<Entry> *entries, register_set_error *error)
{
    FILE *f = tmpfile();
    if (f == nullptr)
        return -2;
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    *error = register_set_error{0, 0, nullptr};
    int result = read_register_set(f, &set, error);
    fclose(f);
    entries->clear();
    for (uint32_t i = 0; i < set.count; i++)
        entries->push_back({set.entries[i].reg, set.entries[i].value, set.entries[i].line});
    return result;
}

struct ReadCase {
    const char *name;
    std::string text;
    std::vector<Entry> want;
};

TEST(ReadRegisterSet, ReadsRegistersInTheFilesOrder)
{
    const ReadCase cases[] = {
        {"empty file", "", {}},
        {"one line without its end", "1c 0a", {{0x1C, 0x0A, 1}}},
        {"saved form",
         "# feregtool 1.1.0 span 1 chan 3 registers 0x001C-0x001D\n0x001C 0x0A\n"
         "0x001D 0x00\n",
         {{0x1C, 0x0A, 2}, {0x1D, 0x00, 3}}},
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
        {"a NUL in a comment is comment", std::string("1 2 #\0x\n", 8), {{1, 2, 1}}},
    };
    for (const auto &c : cases) {
        std::vector<Entry> got;
        register_set_error error{};
        ASSERT_EQ(read_text(c.text, &got, &error), 0) << c.name << ": " << error.why;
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
    const std::string long_line(257, ' ');
    const ErrorCase cases[] = {
        {"1c\n", 1, "a register without its byte"},
        {"1c 0a 0b\n", 1, "more than a register and its byte"},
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
        {"1 2\r\r\n", 1, "the byte is not a hexadecimal number"},
        {std::string("1 \0002\n", 5), 1, "the line holds a NUL byte"},
        {"1 2\n" + long_line.substr(0, 253) + "1 2\n" + long_line + "\n", 3,
         "the line is longer than 256 characters"},
        // A good line after a bad one is never reached.
        {"1 2\n3\n4 5\n", 2, "a register without its byte"},
    };
    for (const auto &c : cases) {
        std::vector<Entry> got;
        register_set_error error{};
        EXPECT_EQ(read_text(c.text, &got, &error), -1) << c.why;
        EXPECT_EQ(error.line, c.line) << c.why;
        EXPECT_STREQ(error.why, c.why);
    }
}

TEST(ReadRegisterSet, TakesLinesOfUpTo256Characters)
{
    // 256 characters, and its CRLF, is a line; 257 is not, CR or no CR.
    std::string line = "1 2" + std::string(253, ' ');
    std::vector<Entry> got;
    register_set_error error{};
    EXPECT_EQ(read_text(line + "\r\n", &got, &error), 0);
    EXPECT_EQ(read_text(line, &got, &error), 0);
    EXPECT_EQ(read_text(line + " \n", &got, &error), -1);
    EXPECT_EQ(read_text(line + " \r\n", &got, &error), -1);
    // A long line with a CR inside it is still too long.
    EXPECT_EQ(read_text(line + "\r" + std::string(300, ' ') + "\n", &got, &error), -1);
    EXPECT_EQ(error.line, 1U);
}

TEST(ReadRegisterSet, HoldsAtMost65536Registers)
{
    std::string text;
    for (uint32_t i = 0; i < register_set_max; i++)
        text += std::to_string(i % 10) + " 1\n";
    std::vector<Entry> got;
    register_set_error error{};
    ASSERT_EQ(read_text(text + "# more lines, but no register\n\n", &got, &error), 0);
    EXPECT_EQ(got.size(), register_set_max);
    EXPECT_EQ(got.back().line, register_set_max);

    ASSERT_EQ(read_text("# first\n" + text + "1 2\n", &got, &error), -1);
    EXPECT_EQ(error.line, register_set_max + 2);
    EXPECT_STREQ(error.why, "more than 65536 registers");
}

} // namespace
