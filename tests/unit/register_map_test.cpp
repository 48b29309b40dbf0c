#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "register_map.h"

namespace
{

register_map map;

// Reads text as a map file; returns the result, with the error.
int read_text(const std::string &text, text_error *error)
{
    FILE *f = tmpfile();
    if (f == nullptr)
        return -2;
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    *error = text_error{};
    int result = read_register_map(f, -1, &map, error);
    fclose(f);
    return result;
}

const char example[] = "# front end, as an example\n"
                       "0x001F LINE_STATUS volatile\n"
                       "    LOS[7]\n"
                       "\tAIS[6]  # a comment\n"
                       "    CODE[3:0] 0=none 1=hdb3 0x2=b8zs\n"
                       "20 EQ_CTRL\n"
                       "    LOOP[4] volatile w1c\n"
                       "    EQ[1:0] 0=short 1=medium 2=long\n"
                       "0x0030 ALARM_LATCH rclr ro volatile\n"
                       "0xFFFFFFFF _LAST reset=a5";

TEST(ReadRegisterMap, ReadsRegistersFieldsAndValues)
{
    text_error error{};
    ASSERT_EQ(read_text(example, &error), 0) << error.line << ": " << error.why;
    ASSERT_EQ(map.count, 4U);

    const map_register *r = map_register_named(map, "line_status", 11);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r, map_register_at(map, 0x1F));
    EXPECT_EQ(r->attributes, map_volatile);
    ASSERT_EQ(r->fields, 3U);
    const map_field *fields = map_fields(map, *r);
    EXPECT_STREQ(map_text(map, fields[0].name), "LOS");
    EXPECT_EQ(map_field_mask(fields[0]), 0x80U);
    EXPECT_EQ(map_field_mask(fields[2]), 0x0FU);
    uint32_t value = 0;
    EXPECT_TRUE(map_value_named(map, fields[2], "B8ZS", 4, &value));
    EXPECT_EQ(value, 2U);
    EXPECT_STREQ(map_value_name(map, fields[2], 1), "hdb3");
    EXPECT_EQ(map_value_name(map, fields[2], 3), nullptr);
    EXPECT_FALSE(map_value_named(map, fields[0], "b8zs", 4, &value));

    const map_register *eq = map_register_at(map, 0x20);
    ASSERT_NE(eq, nullptr);
    const map_field *loop = map_field_named(map, *eq, "loop", 4);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->attributes, map_volatile | map_w1c);
    EXPECT_EQ(map_register_at(map, 0x30)->attributes, map_rclr | map_ro | map_volatile);
    EXPECT_EQ(map_register_named(map, "_last", 5)->reg, 0xFFFFFFFFU);
    // A reset value, in either case; a register without one has none.
    EXPECT_EQ(map_register_named(map, "_last", 5)->attributes, map_reset);
    EXPECT_EQ(map_register_named(map, "_last", 5)->reset, 0xA5U);
    EXPECT_EQ(eq->attributes & map_reset, 0U);
    EXPECT_EQ(map_register_at(map, 0x21), nullptr);
    EXPECT_EQ(map_register_named(map, "EQ", 2), nullptr);
    EXPECT_EQ(map_register_named(map, "EQ_CTRLX", 8), nullptr);
}

TEST(ReadRegisterMap, ReadsCrlfAndAByteOrderMark)
{
    std::string text = "\xEF\xBB\xBF" + std::string(example);
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
        text.replace(at, 1, "\r\n");
    text_error error{};
    ASSERT_EQ(read_text(text, &error), 0) << error.line << ": " << error.why;
    EXPECT_EQ(map.count, 4U);
}

// A chip's banks: registers with the same fields, whose lines the reader
// takes as it read them the first time. Written with lines of every length
// (so that the reader's blocks end anywhere in a line), some ending in CRLF,
// and read back whole.
struct WrittenField {
    std::string name;
    unsigned high;
    unsigned low;
    std::vector<std::pair<unsigned, std::string>> values;
};

TEST(ReadRegisterMap, ReadsBanksOfRegistersAsWritten)
{
    std::vector<std::vector<WrittenField>> layouts = {
        {{"LOS", 7, 7, {{0, "CLEAR"}, {1, "LOST"}}}, {"CODE", 3, 0, {{2, "B8ZS"}}}},
        {{"EQ", 1, 0, {{0, "SHORT"}, {1, "MEDIUM"}, {2, "LONG"}}}, {"LOOP", 4, 4, {}}},
        {{"SOURCE_OF_THE_LINE_CLOCK", 6, 5, {{3, "EXTERNAL_REFERENCE_CLOCK"}}}},
    };
    std::string text;
    std::vector<std::vector<WrittenField>> want;
    for (unsigned r = 0; r < 3000; r++) {
        char head[64];
        snprintf(head, sizeof head, "0x%X REG_%u\n", r * 8, r);
        text += head;
        std::vector<WrittenField> fields = layouts[r % 3];
        // Now and then a register of its own: a value renamed, or a comment.
        if (r % 7 == 3)
            fields[0].values.back().second = "OWN_" + std::to_string(r);
        for (const WrittenField &f : fields) {
            std::string line = std::string(1 + r % 5, ' ') + f.name + "[" + std::to_string(f.high) +
                               (f.high != f.low ? ":" + std::to_string(f.low) : "") + "]";
            for (const auto &v : f.values)
                line += " " + std::to_string(v.first) + "=" + v.second;
            if (r % 11 == 5)
                line += "  # bank " + std::to_string(r / 11);
            text += line + (r % 13 == 6 ? "\r\n" : "\n");
        }
        want.push_back(fields);
    }
    text_error error{};
    ASSERT_EQ(read_text(text, &error), 0) << error.line << ": " << error.why;
    ASSERT_EQ(map.count, 3000U);
    for (unsigned r = 0; r < 3000; r++) {
        const map_register *reg = map_register_at(map, r * 8);
        ASSERT_NE(reg, nullptr) << r;
        ASSERT_EQ(reg->fields, want[r].size()) << r;
        for (size_t i = 0; i < want[r].size(); i++) {
            const map_field &f = map_fields(map, *reg)[i];
            const WrittenField &w = want[r][i];
            EXPECT_EQ(map_text(map, f.name), w.name) << r;
            EXPECT_EQ(f.high, w.high) << r;
            EXPECT_EQ(f.low, w.low) << r;
            ASSERT_EQ(f.count, w.values.size()) << r << " " << w.name;
            for (uint32_t k = 0; k < f.count; k++) {
                uint8_t value = 0;
                EXPECT_EQ(map_value_at(map, f, k, &value), w.values[k].second) << r;
                EXPECT_EQ(value, w.values[k].first) << r;
            }
        }
    }
}

struct ErrorCase {
    std::string text;
    uint32_t line;
    const char *why;
};

// Each case's text, after before, is refused at its line for its reason.
template <size_t N> void expect_refused(const std::string &before, const ErrorCase (&cases)[N])
{
    for (const auto &c : cases) {
        text_error error{};
        EXPECT_EQ(read_text(before + c.text, &error), -1) << c.why;
        EXPECT_EQ(error.line, c.line) << c.why;
        EXPECT_STREQ(error.why, c.why);
    }
}

TEST(ReadRegisterMap, NamesTheFirstLineInError)
{
    const ErrorCase cases[] = {
        {"", 0, "the map holds no register"},
        {"# nothing\n", 0, "the map holds no register"},
        {"  LOS[7]\n", 1, "a field before any register"},
        {"1f\n", 1, "a register without its name"},
        {"-1 A_B\n", 1, "the register is negative"},
        {"100000000 REG\n", 1, "the register is above 0xFFFFFFFF"},
        {"1f 9LIVES\n", 1, "\"9LIVES\": a name begins with a letter or _"},
        {"1f LINE-STATUS\n", 1, "\"LINE-STATUS\": a name holds only letters, digits and _"},
        {"1f ADD\n", 1, "\"ADD\": the name reads as a hexadecimal number"},
        {"1f b\n", 1, "\"b\": the name reads as a hexadecimal number"},
        {"1f A234567890123456789012345678901X\n", 1,
         "\"A234567890123456789012345678901X\": a name is at most 31 characters"},
        {"1f R volatile fast\n", 1,
         "\"fast\" is not an attribute of a register (volatile, rclr, ro, reset=XX)"},
        {"1f R reset=\n", 1, "\"reset=\" is not a reset value: reset= and two hexadecimal digits"},
        {"1f R reset=100\n", 1,
         "\"reset=100\" is not a reset value: reset= and two hexadecimal digits"},
        {"1f R reset=XZ\n", 1,
         "\"reset=XZ\" is not a reset value: reset= and two hexadecimal digits"},
        {"1f R reset=1\n", 1,
         "\"reset=1\" is not a reset value: reset= and two hexadecimal digits"},
        {"1f R reset=-1\n", 1,
         "\"reset=-1\" is not a reset value: reset= and two hexadecimal digits"},
        {"1f R reset=01 ro reset=01\n", 1,
         "a register has one reset value: \"reset=01\" is a second"},
        {"1f R\n L[1] reset=01\n", 2, "\"reset=01\": a value is a hexadecimal number"},
        {"1f R\n1F S\n", 2, "register 0x001F is given twice"},
        {"1f REG\n20 reg\n", 2, "the register name reg is given twice"},
        {"1f R\n x\n", 2,
         "\"x\" is neither a register (a hexadecimal number) nor a field (NAME[BIT] or "
         "NAME[HIGH:LOW])"},
        {"1f R\n L[8]\n", 2,
         "\"L[8]\": a field is NAME[BIT] or NAME[HIGH:LOW], bits 0 to 7, HIGH at least LOW"},
        {"1f R\n L[0:1]\n", 2,
         "\"L[0:1]\": a field is NAME[BIT] or NAME[HIGH:LOW], bits 0 to 7, HIGH at least LOW"},
        {"1f R\n L[1:0\n", 2,
         "\"L[1:0\": a field is NAME[BIT] or NAME[HIGH:LOW], bits 0 to 7, HIGH at least LOW"},
        {"1f R\n L[1] ]\n", 2,
         "\"]\" is not an attribute of a field (volatile, w1c) nor VALUE=NAME"},
        {"1f R\n [1]\n", 2, "\"[1]\": a field without its name"},
        {"1f R\n FACE[1]\n", 2, "\"FACE[1]\": the name reads as a hexadecimal number"},
        {"1f R\n L-X[1]\n", 2, "\"L-X[1]\": a name holds only letters, digits and _"},
        {"1f R\n 9L[1]\n", 2, "\"9L[1]\": a name begins with a letter or _"},
        {"1f R\n L[1] ro\n", 2,
         "\"ro\" is not an attribute of a field (volatile, w1c) nor VALUE=NAME"},
        {"1f R\n L[1]\n l[2]\n", 3, "the field name l is given twice in register R"},
        {"1f R\n L[3:1]\n M[1]\n", 3, "field M shares bits with field L"},
        {"1f R\n L[1:0] 4=big\n", 2, "\"4=big\": the value does not fit field L"},
        {"1f R\n L[1:0] x=big\n", 2, "\"x=big\": a value is a hexadecimal number"},
        {"1f R\n L[1:0] 1=\n", 2, "\"1=\": a value without its name"},
        {"1f R\n L[1:0] 1=one 1=uno\n", 2,
         "\"1=uno\": value 1 or its name is given twice in field L"},
        {"1f R\n L[1:0] 1=one 2=ONE\n", 2,
         "\"2=ONE\": value 2 or its name is given twice in field L"},
        {"1f R\n L[1:0] 1=C0DE\n", 2, "\"1=C0DE\": the name reads as a hexadecimal number"},
        {"1f R\n L[1:0] 1=O-N\n", 2, "\"1=O-N\": a name holds only letters, digits and _"},
        {"1f R\n L[1:0] 0x-1=ONE\n", 2, "\"0x-1=ONE\": a value is a hexadecimal number"},
        {"1f R\n L[1:0] 1=A234567890123456789012345678901X\n", 2,
         "\"1=A234567890123456789012345678901X\": a name is at most 31 characters"},
        {"1f R\n ALPHA[0]\n AROMA[1]\n alpha[2]\n", 4,
         "the field name alpha is given twice in register R"},
        {"1f R\n" + std::string(" P[0]\n Q[1]\n R[2]\n S[3]\n T[4]\n U[5]\n V[6]\n W[7]\n X[7]\n"),
         10, "more than 8 fields in register R"},
        {std::string("1f R # \0\n", 9), 1, "the line holds a NUL byte"},
        {"1f R\r20 S\n", 1, "the line ends in CR alone"},
    };
    expect_refused("", cases);
}

// A line the reader has met before is checked against the register it is
// in now, as any line is: it is refused where it clashes with the
// register's other fields.
TEST(ReadRegisterMap, ChecksALineMetBeforeAgainstItsRegister)
{
    // Enough registers first that the reader remembers the lines after them.
    std::string banks;
    for (unsigned r = 0; r < 12; r++)
        banks += "0x" + std::to_string(r) + " BANK_" + std::to_string(r) +
                 "\n  L[1] 0=OFF 1=ON\n  M[3:2]\n  N[7] w1c\n";
    const uint32_t next = 12 * 4 + 2; // the line after "0x100 R"
    const ErrorCase cases[] = {
        {"  X[1]\n  L[1] 0=OFF 1=ON\n", next + 1, "field L shares bits with field X"},
        {"  l[0]\n  L[1] 0=OFF 1=ON\n", next + 1, "the field name L is given twice in register R"},
        {"  P[0]\n  U[2]\n  V[3]\n  Q[4]\n  S[5]\n  T[6]\n  N[7] w1c\n  L[1] 0=OFF 1=ON\n  "
         "M[3:2]\n",
         next + 8, "more than 8 fields in register R"},
    };
    expect_refused(banks + "0x100 R\n", cases);
    // And taken as it was read where it does not clash.
    text_error error{};
    ASSERT_EQ(read_text(banks + "0x100 R\n  N[7] w1c\n  L[1] 0=OFF 1=ON\n", &error), 0)
        << error.why;
    const map_register *r = map_register_named(map, "R", 1);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->fields, 2U);
    EXPECT_STREQ(map_text(map, map_fields(map, *r)[1].name), "L");
    EXPECT_STREQ(map_value_name(map, map_fields(map, *r)[1], 1), "ON");
    EXPECT_EQ(map_fields(map, *r)[0].attributes, map_w1c);
}

// A bank's whole block of field lines, met again after a register, is taken
// as it was read: only where the same bytes follow, for that register alone
// (a field after it is the register's own), checked against what follows,
// and within the limits of the whole map.
TEST(ReadRegisterMap, TakesABlockMetBeforeOnlyAsItWasRead)
{
    const std::string block = "  L[1] 0=OFF 1=ON\n  # the bank's comment\n\n  M[3:2]\n  N[7] w1c\n";
    std::string banks;
    for (unsigned r = 0; r < 40; r++)
        banks += "0x" + std::to_string(r) + " BANK_" + std::to_string(r) + "\n" + block;
    const uint32_t next = 40 * 6 + 2; // the line after "0x100 R"
    const ErrorCase cases[] = {
        {block + "  l[0]\n", next + 5, "the field name l is given twice in register R"},
        {block + "  Y[0]\n  Z[3]\n", next + 6, "field Z shares bits with field M"},
        {block + "  P[0]\n  Q[4]\n  S[5]\n  T[6]\n  U[6]\n", next + 9,
         "field U shares bits with field T"},
        {block + "0x100 S\n", next + 5, "register 0x0100 is given twice"},
    };
    expect_refused(banks + "0x100 R\n", cases);
    // After a register of fields of its own, a register with the block and
    // a field of its own, one with the block's first lines alone, and one
    // with the block again.
    text_error error{};
    std::string text = banks + "0xFF OWN\n  Q[0]\n" + "0x100 R\n" + block + "  X[0] 1=SET\n" +
                       "0x101 S\n" + block.substr(0, block.find("  M")) + "0x102 T\n" + block;
    ASSERT_EQ(read_text(text, &error), 0) << error.line << ": " << error.why;
    const char *want[][4] = {{"BANK_39", "L", "M", "N"},
                             {"R", "L", "M", "N"},
                             {"S", "L", nullptr, nullptr},
                             {"T", "L", "M", "N"}};
    for (const auto &w : want) {
        const map_register *r = map_register_named(map, w[0], strlen(w[0]));
        ASSERT_NE(r, nullptr) << w[0];
        uint32_t fields = w[2] == nullptr ? 1 : 3;
        EXPECT_EQ(r->fields, strcmp(w[0], "R") == 0 ? 4U : fields) << w[0];
        for (uint32_t i = 0; i < fields; i++)
            EXPECT_STREQ(map_text(map, map_fields(map, *r)[i].name), w[i + 1]) << w[0];
        EXPECT_STREQ(map_value_name(map, map_fields(map, *r)[0], 1), "ON") << w[0];
        if (fields == 3) {
            EXPECT_EQ(map_fields(map, *r)[2].attributes, map_w1c) << w[0];
        }
    }
    const map_register *r = map_register_named(map, "R", 1);
    EXPECT_STREQ(map_text(map, map_fields(map, *r)[3].name), "X");
    EXPECT_STREQ(map_value_name(map, map_fields(map, *r)[3], 1), "SET");
    EXPECT_EQ(map.value_count, 43U * 2 + 1);
    EXPECT_STREQ(map_text(map, map_fields(map, *map_register_named(map, "OWN", 3))[0].name), "Q");
    EXPECT_EQ(map_register_named(map, "S", 1)->reg, 0x101U);
}

// A block met before names as many values as it did: where they do not fit
// the map's pool, the block is read again line by line, and refused where
// the pool is full.
TEST(ReadRegisterMap, TakesABlockMetBeforeWithinTheValueNames)
{
    // 40 values a register: 32 in a field of 5 bits, 8 in one of 3.
    std::string block;
    for (const char *field : {"  G[4:0]", "  H[7:5]"}) {
        block += field;
        for (unsigned v = 0; v < (field[4] == '4' ? 32U : 8U); v++) {
            char value[24]; // room for any unsigned: unoptimized, the compiler sees no bound on v
            snprintf(value, sizeof value, " %X=_%u", v, v);
            block += value;
        }
        block += "\n";
    }
    std::string text;
    const uint32_t registers = map_values_max / 40;
    for (uint32_t r = 0; r < registers; r++)
        text += "0x" + std::to_string(r) + " REG_" + std::to_string(r) + "\n" + block;
    text_error error{};
    ASSERT_EQ(read_text(text, &error), 0) << error.line << ": " << error.why;
    EXPECT_EQ(map.value_count, registers * 40);
    ASSERT_EQ(read_text(text + "0xFFFF ONE_MORE\n" + block, &error), -1);
    EXPECT_EQ(error.line, registers * 3 + 3);
    EXPECT_STREQ(error.why, "more than 131072 value names");
}

// However a map spaces its registers, and whatever it names them, a lookup
// passes a few slots of the index: none of the spacings that chips use
// (16 apart, 0x2000 apart, anywhere) gathers registers into a few of them.
TEST(ReadRegisterMap, SpreadsRegistersOfAnySpacing)
{
    uint32_t random = 12345;
    for (uint32_t spacing : {16U, 0x2000U, 0U}) {
        std::string text;
        for (uint32_t r = 0; r < map_registers_max; r++) {
            random = random * 1103515245U + 12345U;
            char line[64];
            snprintf(line, sizeof line, "0x%X CHANNEL_%u_STATUS\n",
                     spacing != 0 ? r * spacing : (random >> 8) * 4096 + r,
                     static_cast<unsigned>(r));
            text += line;
        }
        text_error error{};
        ASSERT_EQ(read_text(text, &error), 0) << error.line << ": " << error.why;
        EXPECT_LE(map_longest_probe(map), 24U) << "spacing " << spacing;
    }
}

// The largest map the manual promises: 4,096 registers, each of 8 fields
// with 4 named values.
std::string largest_map(uint32_t registers)
{
    std::string text;
    char line[128];
    for (uint32_t r = 0; r < registers; r++) {
        snprintf(line, sizeof line, "0x%04X REG_%u volatile\n", static_cast<unsigned>(r * 3),
                 static_cast<unsigned>(r));
        text += line;
        for (unsigned f = 0; f < 8; f++) {
            snprintf(line, sizeof line, "    FLD%u[%u] 0=OFF_%u 1=ON_%u\n", f, f, f, f);
            text += line;
        }
    }
    return text;
}

TEST(ReadRegisterMap, HoldsTheLargestMapAndRefusesMore)
{
    std::string text;
    for (uint32_t r = 0; r < map_registers_max; r++) {
        text += "0x" + std::to_string(r * 3) + " REG_" + std::to_string(r) + "\n";
        for (unsigned f = 0; f < 8; f += 2)
            text += "  G" + std::to_string(f) + "[" + std::to_string(f + 1) + ":" +
                    std::to_string(f) + "] 0=Z 1=O 2=T 3=R\n";
    }
    text_error error{};
    ASSERT_EQ(read_text(text, &error), 0) << error.line << ": " << error.why;
    EXPECT_EQ(map.count, map_registers_max);
    EXPECT_EQ(map.value_count, map_registers_max * 4 * 4);
    ASSERT_NE(map_register_named(map, "reg_4095", 8), nullptr);
    EXPECT_EQ(map_register_named(map, "reg_4095", 8)->reg, 0x12285U);

    text = largest_map(map_registers_max);
    ASSERT_EQ(read_text(text, &error), 0) << error.line << ": " << error.why;
    EXPECT_EQ(map_register_at(map, 3 * 4095)->fields, 8U);
    ASSERT_EQ(read_text(text + "0xFFFF ONE_MORE\n", &error), -1);
    EXPECT_EQ(error.line, map_registers_max * 9 + 1);
    EXPECT_STREQ(error.why, "more than 4096 registers");
}

// Value names fill one pool of the map: 131,072 of them load (a field of 7
// bits names 32 values in each of 4,096 registers), and one more does not.
TEST(ReadRegisterMap, HoldsAllItsValueNames)
{
    std::string text;
    for (uint32_t r = 0; r < map_registers_max; r++) {
        text += "0x" + std::to_string(r) + " REG_" + std::to_string(r) + "\n  G[6:0]";
        for (unsigned v = 0; v < 32; v++)
            text += " " + std::to_string(v) + "=V_" + std::to_string(v);
        text += "\n";
    }
    text_error error{};
    ASSERT_EQ(read_text(text, &error), 0) << error.line << ": " << error.why;
    EXPECT_EQ(map.value_count, map_values_max);
    uint32_t value = 0;
    const map_register *last = map_register_named(map, "REG_4095", 8);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(map_value_named(map, map_fields(map, *last)[0], "v_31", 4, &value));
    EXPECT_EQ(value, 0x31U);
    ASSERT_EQ(read_text(text + "  H[7] 1=ONE\n", &error), -1);
    EXPECT_EQ(error.line, map_registers_max * 2 + 1);
    EXPECT_STREQ(error.why, "more than 131072 value names");
}

// A name the map lacks: the map's nearest, when it is near enough to have
// been meant, and the first of the map's as near.
TEST(NearestName, OffersTheMapsNearestNameOnlyWhenItIsNear)
{
    const char *text = "0x10 LINE_STATUS\n"
                       "    LOOP[4]\n"
                       "    EQ[1:0] 0=short 1=medium 2=long 3=lng\n"
                       "0x11 ABCD_2\n"
                       "0x12 ABCD_1\n"
                       "0x13 X\n"
                       "0x14 _123456789012345678901234567890\n";
    text_error error{};
    ASSERT_EQ(read_text(text, &error), 0) << error.line << ": " << error.why;
    const struct {
        const char *word;
        const char *nearest; // nullptr: none
    } cases[] = {
        {"LINE_STATUS", "LINE_STATUS"},  // the name itself
        {"line_statis", "LINE_STATUS"},  // a character changed, in any case
        {"LINE_STATU", "LINE_STATUS"},   // left out
        {"LINE__STATUS", "LINE_STATUS"}, // added
        {"LNIE_STAUTS", "LINE_STATUS"},  // two pairs of neighbours swapped
        {"LINE_STAT", "LINE_STATUS"},    // two edits
        {"LINE_STA", nullptr},           // three
        {"INE_STATU", "LINE_STATUS"},    // one left out at each end
        {"ABCD_3", "ABCD_2"},            // as near as ABCD_1, first in the map
        {"Y", nullptr},                  // one edit, but the whole word
        {"YY", nullptr},                 // X in two edits: as many as the word
        {"", nullptr},
        {"_12345678901234567890123456789", "_123456789012345678901234567890"},
        {"_12345678901234567890123456789012", "_123456789012345678901234567890"},
        {"_123456789012345678901234567890123", nullptr}, // three longer
        {"_01234567890123456789012345678901234567890123456789", nullptr},
    };
    for (const auto &c : cases) {
        const map_register *r = map_register_nearest(map, c.word, strlen(c.word));
        if (c.nearest == nullptr)
            EXPECT_EQ(r, nullptr) << c.word << ": " << map_text(map, r->name);
        else if (r == nullptr)
            ADD_FAILURE() << c.word << ": none";
        else
            EXPECT_STREQ(map_text(map, r->name), c.nearest) << c.word;
    }
    const map_register &line = *map_register_at(map, 0x10);
    const map_field *near = map_field_nearest(map, line, "lopo", 4);
    ASSERT_NE(near, nullptr);
    EXPECT_STREQ(map_text(map, near->name), "LOOP");
    EXPECT_EQ(map_field_nearest(map, line, "EX", 2), nullptr);
    const map_field &eq = map_fields(map, line)[1];
    EXPECT_STREQ(map_value_nearest(map, eq, "LONF", 4), "long");
    EXPECT_STREQ(map_value_nearest(map, eq, "shrot", 5), "short");
    EXPECT_STREQ(map_value_nearest(map, eq, "lnog", 4), "long"); // as near as lng, before it
    EXPECT_EQ(map_value_nearest(map, eq, "medi", 4), nullptr);
    EXPECT_EQ(map_value_nearest(map, map_fields(map, line)[0], "long", 4), nullptr);
}

TEST(NearestName, TellsWhatCouldBeAName)
{
    for (const char *word :
         {"LINE_STATUS", "_", "g", "zz", "reg20", "x1f", "ADDX", "_123456789012345678901234567890"})
        EXPECT_TRUE(map_could_name(word, strlen(word))) << word;
    for (const char *word : {"", "ADD", "face", "1f", "4O", "2x", "LINE-STATUS", "EQ_CTRL.EQ",
                             "a b", "_1234567890123456789012345678901"})
        EXPECT_FALSE(map_could_name(word, strlen(word))) << word;
}

} // namespace
