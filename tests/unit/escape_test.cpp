#include <gtest/gtest.h>
#include <string>

#include "escape.h"

namespace
{

struct Escaped {
    const char *name;   // bytes as a file's name holds them
    const char *text;   // as a message shows them
    const char *quoted; // as a message quotes a word
    const char *json;   // inside a JSON string
};

// A name is shown as typed, but a control character, C0, DEL or C1 (in
// UTF-8, C2 80 to C2 9F), and a byte that is no character's, byte for
// byte as \xHH in the text and as the character in JSON: none reaches a
// terminal as a control. A quoted word shows its quotes and backslashes
// as \xHH too.
TEST(Escape, ShowsEveryControlCharacterAndNothingElse)
{
    const Escaped cases[] = {
        {"plain.set", "plain.set", "plain.set", "plain.set"},
        {"a\x01"
         "b",
         "a\\x01b", "a\\x01b", "a\\u0001b"},
        {"\x1B[2J", "\\x1B[2J", "\\x1B[2J", "\\u001B[2J"},
        {"del\x7F", "del\\x7F", "del\\x7F", "del\\u007F"},
        {"a\xC2\x80"
         "b",
         "a\\xC2\\x80b", "a\\xC2\\x80b", "a\\u0080b"},
        {"nel\xC2\x85.set", "nel\\xC2\\x85.set", "nel\\xC2\\x85.set", "nel\\u0085.set"},
        {"csi\xC2\x9B"
         "2J",
         "csi\\xC2\\x9B2J", "csi\\xC2\\x9B2J", "csi\\u009B2J"},
        // The first and the last character after C1: letters, as typed.
        {"\xC2\xA0nbsp", "\xC2\xA0nbsp", "\xC2\xA0nbsp", "\xC2\xA0nbsp"},
        {"\xC2\xBF", "\xC2\xBF", "\xC2\xBF", "\xC2\xBF"},
        {"\xC3\x85"
         "se",
         "\xC3\x85"
         "se",
         "\xC3\x85"
         "se",
         "\xC3\x85"
         "se"},
        {"\xE5\xBC\xA0\xE4\xBC\x9F", "\xE5\xBC\xA0\xE4\xBC\x9F", "\xE5\xBC\xA0\xE4\xBC\x9F",
         "\xE5\xBC\xA0\xE4\xBC\x9F"},
        // A byte that is no part of a UTF-8 character is shown as \xHH, as
        // a control is (alone, 0x80 to 0x9F are what a terminal of 8-bit
        // controls acts on), and in JSON as the byte.
        {"lone\x85", "lone\\x85", "lone\\x85", "lone\\u0085"},
        {"cut\xC2", "cut\\xC2", "cut\\xC2", "cut\\u00C2"},
        {"\xFF\xFE", "\\xFF\\xFE", "\\xFF\\xFE", "\\u00FF\\u00FE"},
        {"q\"\\", "q\"\\", "q\\x22\\x5C", "q\\\"\\\\"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(escaped(c.name, escape_mode::terminal), c.text) << c.name;
        EXPECT_EQ(escaped(c.name, escape_mode::quoted), c.quoted) << c.name;
        EXPECT_EQ(escaped(c.name, escape_mode::json), c.json) << c.name;
    }
}

// A name of any length is shown whole, a character that straddles what
// were once the pieces of 256 bytes too.
TEST(Escape, ShowsANameOfAnyLengthWhole)
{
    std::string name(255, 'a');
    name += "\xC2\x85";
    name += std::string(5000, 'b');
    std::string want(255, 'a');
    want += "\\xC2\\x85";
    want += std::string(5000, 'b');
    EXPECT_EQ(escaped(name, escape_mode::terminal), want);
}

} // namespace
