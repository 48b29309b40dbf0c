/*
 * Tests how a command line is read into a request, a channel and a step, or refused with the
 * argument it names. classify puts the program name in front and fills every output with the
 * sentinels of step_builder.h. It reads the options with read_options and hands the words from
 * where they stop to read_command_line, then turns the command and its refusal into a command
 * code. Tests compare the outputs with what they want through differences, where an empty string
 * means a match. On a refusal, touched checks that every sentinel is still in place. The map tests
 * share one register map, read once from a temporary file.
 */
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "command_line.h"
#include "command_outcome.h"
#include "register_map.h"
#include "step_builder.h"

namespace
{

// The refusal, as the tests name its parts.
struct Refusal {
    int argument; // in argv, the program name being 0; argc when missing
    // Set only on a refusal: a fixed word for the kinds that name no operand (operation, option,
    // not an option), otherwise the reader's own expected text.
    const char *expected;
};

// What the command line was read into: the outputs as they were left.
struct Outcome {
    // One of the command codes, or -1 when code_of matched no case (command::refused).
    int code;
    fe_reg_req request;
    channel_id channel;
    step s;
    Refusal refusal;
    int ignored; // the first argument the command ignores, argc for none
};

// What a command line of a step other than a read or a write alone sets of
// fe_reg_request; and the channel of most cases.
const fe_reg_req no_request{0, 0, 0, 0, 0};
const channel_id channel_1_3{1, 3};

// How the outputs differ from those wanted, "" when they do not.
std::string differences(const Outcome &o, const fe_reg_req &request, const channel_id &channel,
                        const step &s)
{
    // Request fields come first, then step fields, each by name, so one failure message lists
    // every field that differs.
    return request_differences(o.request, o.channel, request, channel) + step_differences(o.s, s);
}

// How the outputs differ from the sentinels: "" when left untouched.
std::string touched(const Outcome &o)
{
    // Every sentinel field is 7 and the file is a text of its own, so any write by a refused read
    // shows up as a named difference.
    return differences(o, untouched_request, untouched_channel, untouched_step());
}

// Reads a command line as a run reads it: the options, then the rest, with
// map for names.
Outcome classify(std::vector<const char *> args, const register_map *map = nullptr)
{
    // argv[0] is the program name, so a refusal counts it as 0 and the first word as 1.
    args.insert(args.begin(), "feregtool");
    // The code, the refusal's argument and ignored start at -1, so a path that never sets them is
    // visible.
    Outcome o{-1, untouched_request, untouched_channel, untouched_step(), {-1, nullptr}, -1};
    int argc = static_cast<int>(args.size());
    // Starts as kind word with argument -1; read_options or read_command_line overwrite it when
    // they refuse.
    refusal why{refusal_kind::word, -1, nullptr, nullptr, nullptr, nullptr, 0, nullptr};
    options opts{};
    // A negative result means the options were refused; otherwise it is the index where the span
    // should stand.
    int from = read_options(argc, args.data(), &opts, &why);
    // An options refusal for a missing word reads as too short, and any other as not understood.
    command c = from < 0 ? (why.kind == refusal_kind::missing ? command::too_short
                                                              : command::not_understood)
                         : read_command_line(argc, args.data(), from, map, &o.request, &o.channel,
                                             &o.s, &why, &o.ignored);
    // For a range refusal, code_of tells backwards from too long by the refusal's kind.
    o.code = code_of(c, why);
    // Only these two commands fill Refusal, so a range refusal leaves it at {-1, nullptr}.
    if (c == command::too_short || c == command::not_understood)
        o.refusal = Refusal{why.word, why.kind == refusal_kind::not_operation ? "operation"
                                      : why.kind == refusal_kind::option      ? "option"
                                      : why.kind == refusal_kind::not_option  ? "not an option"
                                                                              : why.expected};
    return o;
}

TEST(ReadCommandLine, FormsARequest)
{
    // " 2 " reads as span 2 despite its spaces, "010" as channel 10 in decimal, and "0x1F" as the
    // register; "ignored" after the operand does not stop the request.
    Outcome o = classify({" 2 ", "010", "-fe_reg_read", "0x1F", "ignored"});
    EXPECT_EQ(o.code, command_request);
    EXPECT_EQ(differences(o, fe_reg_req{1, 0x1F, 0, 0, 0}, channel_id{2, 10},
                          expect(operation::read).reg(0x1F)),
              "");

    // Span and channel may carry a sign and are not range-checked here (0, -3). Register and value
    // are hexadecimal even without 0x, so 20 is 0x20 and 1ff is 0x1FF, and zz is ignored.
    o = classify({"+0", "-3", "-fe_reg_write", "20", "1ff", "zz"});
    EXPECT_EQ(o.code, command_request);
    EXPECT_EQ(differences(o, fe_reg_req{0, 0, 1, 0x20, 0x1FF}, channel_id{0, -3},
                          expect(operation::write).reg(0x20).value(0x1FF)),
              "");
}

struct RefusedCase {
    std::vector<const char *> args;
    int code;
};

struct NamedRefusal {
    std::vector<const char *> args;
    int code;
    int argument; // in argv, the program name being 0
    const char *expected;
};

// Each refusal names the first argument that is wrong, in the order given,
// or the first one missing.
TEST(ReadCommandLine, RefusesWithoutTouchingTheOutputs)
{
    // The operation keyword must match exactly, in case and in length. A number may not carry
    // trailing text or end at a bare 0x, and span and channel take no 0x. The earliest bad word
    // wins, so a bad span hides a bad operation or register. A verify mask of 0, 100 or -100 is
    // refused.
    const NamedRefusal cases[] = {
        {{}, command_too_short, 1, "span"},
        {{"1"}, command_too_short, 2, "channel"},
        {{"1", "3"}, command_too_short, 3, "operation"},
        {{"1", "3", "-fe_reg_read"}, command_not_understood, 4, "register"},
        {{"1", "3", "-fe_reg_write", "20"}, command_not_understood, 5, "value"},
        {{"1", "3", "-FE_REG_READ", "1f"}, command_not_understood, 3, "operation"},
        {{"1", "3", "-fe_reg_rea", "1f"}, command_not_understood, 3, "operation"},
        {{"1", "3", "-fe_reg_read ", "1f"}, command_not_understood, 3, "operation"},
        {{"1", "3", "", "1f", "2"}, command_not_understood, 3, "operation"},
        {{"1", "3", "-fe_reg_read", "g"}, command_not_understood, 4, "register"},
        {{"1", "3", "-fe_reg_read", ""}, command_not_understood, 4, "register"},
        {{"1", "3", "-fe_reg_write", "reg20", "5"}, command_not_understood, 4, "register"},
        {{"1", "3", "-fe_reg_write", "20", "-"}, command_not_understood, 5, "value"},
        // A typing mistake after the first digit is refused, not read up to it.
        {{"1", "3", "-fe_reg_write", "4O", "55"}, command_not_understood, 4, "register"},
        {{"1", "3", "-fe_reg_write", "43", "0x1O"}, command_not_understood, 5, "value"},
        {{"1", "3", "-fe_reg_read", "1fh"}, command_not_understood, 4, "register"},
        {{"1", "3", "-fe_reg_read", "0x"}, command_not_understood, 4, "register"},
        {{"0x1", "3", "-fe_reg_read", "1f"}, command_not_understood, 1, "span"},
        {{"2x", "3", "-fe_reg_read", "1f"}, command_not_understood, 1, "span"},
        {{"x", "3", "-fe_reg_read", "1f"}, command_not_understood, 1, "span"},
        {{"1", "", "-fe_reg_read", "1f"}, command_not_understood, 2, "channel"},
        {{"1", "3x", "-fe_reg_rd", "g"}, command_not_understood, 2, "channel"},
        {{"x", "3", "-fe_reg_read", "g"}, command_not_understood, 1, "span"},
        {{"1", "3", "-fe_reg_modify", "20", "1"}, command_not_understood, 6, "mask"},
        {{"1", "3", "-fe_reg_save"}, command_not_understood, 4, "first register"},
        {{"1", "3", "-fe_reg_save", "1x"}, command_not_understood, 4, "first register"},
        {{"1", "3", "-fe_reg_compare"}, command_not_understood, 4, "file"},
        {{"1", "3", "-fe_reg_load"}, command_not_understood, 4, "file"},
        {{"1", "3", "-fe_reg_verify", "30"}, command_not_understood, 5, "value"},
        {{"1", "3", "-fe_reg_verify", "30", "1", "g"}, command_not_understood, 6, "mask"},
        // A mask that checks no bit would make a check that cannot fail.
        {{"1", "3", "-fe_reg_verify", "30", "1", "0"}, command_not_understood, 6, "mask"},
        {{"1", "3", "-fe_reg_verify", "30", "1", "100"}, command_not_understood, 6, "mask"},
        {{"1", "3", "-fe_reg_verify", "30", "1", "-100"}, command_not_understood, 6, "mask"},
        {{"x", "3", "-fe_reg_load", "set.txt"}, command_not_understood, 1, "span"},
    };
    for (const auto &c : cases) {
        Outcome o = classify(c.args);
        EXPECT_EQ(o.code, c.code) << c.args.size() << " arguments";
        EXPECT_EQ(o.refusal.argument, c.argument) << c.args.size() << " arguments";
        EXPECT_STREQ(o.refusal.expected, c.expected) << c.args.size() << " arguments";
        // A refusal must leave every output exactly as the sentinels set it.
        EXPECT_EQ(touched(o), "") << c.args.size() << " arguments";
    }
}

struct DumpCase {
    std::vector<const char *> args;
    int code;
    uint32_t first;
    uint32_t last;
};

// A dump and a save take their range alike.
TEST(ReadCommandLine, DumpAndSaveRange)
{
    // One register alone gives 0x100 registers, from first to first plus 0xFF, held at 0xFFFFFFFF
    // at the top, so ffffff80 ends at ffffffff instead of wrapping. 0 to ffff (0x10000 registers)
    // is accepted, 0 to 10000 is too long, and a last below the first is backwards. Refused rows
    // leave first and last at 0, since they are not compared.
    const DumpCase cases[] = {
        {{"1", "3", "-fe_reg_dump", "1c", "23"}, command_request, 0x1C, 0x23},
        {{"1", "3", "-fe_reg_dump", "1c", "1c"}, command_request, 0x1C, 0x1C},
        {{"1", "3", "-fe_reg_dump", "0x100"}, command_request, 0x100, 0x1FF},
        {{"1", "3", "-fe_reg_dump", "ffffff80"}, command_request, 0xFFFFFF80, 0xFFFFFFFF},
        {{"1", "3", "-fe_reg_dump", "-1"}, command_request, 0xFFFFFFFF, 0xFFFFFFFF},
        {{"1", "3", "-fe_reg_dump", "0", "ffff", "zz"}, command_request, 0, 0xFFFF},
        {{"1", "3", "-fe_reg_dump", "ffff0000", "-1"}, command_request, 0xFFFF0000, 0xFFFFFFFF},
        {{"1", "3", "-fe_reg_dump", "0", "10000"}, command_dump_too_long, 0, 0},
        {{"1", "3", "-fe_reg_dump", "0", "-1"}, command_dump_too_long, 0, 0},
        {{"1", "3", "-fe_reg_dump", "20", "1f"}, command_dump_backwards, 0, 0},
        {{"1", "3", "-fe_reg_dump"}, command_not_understood, 0, 0},
        {{"1", "3", "-fe_reg_dump", "g"}, command_not_understood, 0, 0},
        {{"1", "3", "-fe_reg_dump", "20", ""}, command_not_understood, 0, 0},
        // A last register of no digit is refused before the range is.
        {{"1", "3", "-fe_reg_dump", "20", "zz"}, command_not_understood, 0, 0},
        // So is a bad span: the range is judged once every number is read.
        {{"x", "3", "-fe_reg_dump", "20", "1f"}, command_not_understood, 0, 0},
        {{"1", "3z", "-fe_reg_dump", "0", "-1"}, command_not_understood, 0, 0},
    };
    // Each row runs once for each keyword by overwriting args[2], so every row needs at least
    // three words.
    for (const char *keyword : {"-fe_reg_dump", "-fe_reg_save"}) {
        for (const auto &c : cases) {
            std::vector<const char *> args = c.args;
            args[2] = keyword;
            Outcome o = classify(args);
            // The label names the keyword and the first operand, so a failure points to its row.
            std::string line = std::string(keyword) + " " + (args.size() > 3 ? args[3] : "");
            EXPECT_EQ(o.code, c.code) << line;
            // Refused rows only check that no output was written.
            if (c.code != command_request) {
                EXPECT_EQ(touched(o), "") << line;
                continue;
            }
            // The expected operation follows the keyword of this pass.
            operation op = strcmp(keyword, "-fe_reg_dump") == 0 ? operation::dump : operation::save;
            EXPECT_EQ(differences(o, no_request, channel_1_3, expect(op).reg(c.first).last(c.last)),
                      "")
                << line;
        }
    }
}

// The step of a modify, a verify or a wait.
step_builder masked(operation op, uint32_t reg, uint32_t value, uint32_t mask)
{
    // Every other step field stays 0, as expect leaves it.
    return expect(op).reg(reg).value(value).mask(mask);
}

TEST(ReadCommandLine, Modify)
{
    // A modify needs all three operands; zz after the mask is ignored.
    Outcome o = classify({"1", "3", "-fe_reg_modify", "0x20", "1ff", "f", "zz"});
    ASSERT_EQ(o.code, command_request);
    EXPECT_EQ(differences(o, no_request, channel_1_3, masked(operation::modify, 0x20, 0x1FF, 0xF)),
              "");

    // A missing or empty mask, a register of no digit, and a bare minus as the value are each
    // refused.
    const std::vector<const char *> refused[] = {
        {"1", "3", "-fe_reg_modify", "20", "1"},
        {"1", "3", "-fe_reg_modify", "20", "1", ""},
        {"1", "3", "-fe_reg_modify", "x", "1", "f"},
        {"1", "3", "-fe_reg_modify", "20", "-", "f"},
    };
    for (const auto &args : refused)
        EXPECT_EQ(classify(args).code, command_not_understood) << args.size() << " arguments";
}

TEST(ReadCommandLine, VerifyMaskIsFFUnlessGiven)
{
    // With no mask word, the verify mask is 0xFF.
    Outcome o = classify({"1", "3", "-fe_reg_verify", "30", "1"});
    ASSERT_EQ(o.code, command_request);
    EXPECT_EQ(differences(o, no_request, channel_1_3, masked(operation::verify, 0x30, 1, 0xFF)),
              "");

    // A given mask is kept as written, 0x101 included, and zz after it is ignored.
    o = classify({"1", "3", "-fe_reg_verify", "30", "1", "0x101", "zz"});
    ASSERT_EQ(o.code, command_request);
    EXPECT_EQ(differences(o, no_request, channel_1_3, masked(operation::verify, 0x30, 1, 0x101)),
              "");
}

TEST(ReadCommandLine, WaitAndWatchTakeDurations)
{
    // The timeout 5s becomes 5000 in the step's duration, and a wait with no interval word gets an
    // interval of 10.
    Outcome o = classify({"1", "3", "-fe_reg_wait", "20", "1", "f", "5s"});
    ASSERT_EQ(o.code, command_request);
    EXPECT_EQ(differences(o, no_request, channel_1_3,
                          masked(operation::wait, 0x20, 1, 0xF).duration(5000).interval(10)),
              "");

    // A zero timeout is accepted, an explicit 1ms replaces the default interval, and the extra
    // word is ignored.
    o = classify({"1", "3", "-fe_reg_wait", "20", "1", "f", "0ms", "1ms", "extra"});
    ASSERT_EQ(o.code, command_request);
    EXPECT_EQ(o.s.duration, 0U);
    EXPECT_EQ(o.s.interval, 1U);

    // A watch takes a register range and then a duration. 0s is accepted, and its default interval
    // is 100, not a wait's 10.
    o = classify({"1", "3", "-fe_reg_watch", "10", "1f", "0s"});
    ASSERT_EQ(o.code, command_request);
    EXPECT_EQ(o.s.op, operation::watch);
    EXPECT_EQ(o.s.reg, 0x10U);
    EXPECT_EQ(o.s.last, 0x1FU);
    EXPECT_EQ(o.s.duration, 0U);
    EXPECT_EQ(o.s.interval, 100U);

    // A watch range is judged like a dump's: 20 to 1f is backwards, and 0 to 10000 is too long.
    EXPECT_EQ(classify({"1", "3", "-fe_reg_watch", "20", "1f", "1s"}).code, command_dump_backwards);
    EXPECT_EQ(classify({"1", "3", "-fe_reg_watch", "0", "10000", "1s"}).code,
              command_dump_too_long);

    // A duration needs a unit, so a bare 300 is refused; so are 25h, 90000s and 1.5s, and an
    // interval of 0 for a wait or a watch. A zero mask in a wait is refused as in a verify.
    const NamedRefusal refused[] = {
        {{"1", "3", "-fe_reg_wait", "20", "1", "f"}, command_not_understood, 7, "timeout"},
        {{"1", "3", "-fe_reg_wait", "20", "1", "f", "300"}, command_not_understood, 7, "timeout"},
        {{"1", "3", "-fe_reg_wait", "20", "1", "f", "25h"}, command_not_understood, 7, "timeout"},
        {{"1", "3", "-fe_reg_wait", "20", "1", "f", "90000s"},
         command_not_understood,
         7,
         "timeout"},
        {{"1", "3", "-fe_reg_wait", "20", "1", "f", "1s", "0ms"},
         command_not_understood,
         8,
         "interval"},
        {{"1", "3", "-fe_reg_wait", "20", "1", "0", "1s"}, command_not_understood, 6, "mask"},
        {{"1", "3", "-fe_reg_watch", "20", "2f"}, command_not_understood, 6, "duration"},
        {{"1", "3", "-fe_reg_watch", "20", "2f", "1.5s"}, command_not_understood, 6, "duration"},
        {{"1", "3", "-fe_reg_watch", "20", "2f", "0s", "0s"},
         command_not_understood,
         7,
         "interval"},
    };
    for (const auto &c : refused) {
        Outcome r = classify(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.size() << " arguments";
        EXPECT_EQ(r.refusal.argument, c.argument) << c.args.size() << " arguments";
        EXPECT_STREQ(r.refusal.expected, c.expected) << c.args.size() << " arguments";
    }
}

TEST(ReadCommandLine, FileOperationsTakeTheArgumentAsGiven)
{
    // A dash, text that looks like a register, and the empty string are all taken as file names,
    // as given.
    const char *const files[] = {"set.txt", "-", "  1f", ""};
    for (const char *file : files) {
        for (const char *keyword : {"-fe_reg_compare", "-fe_reg_load"}) {
            // Span 8 and channel 31 are accepted, and the word after the file is ignored.
            Outcome o = classify({"8", "31", keyword, file, "ignored"});
            ASSERT_EQ(o.code, command_request) << keyword << " \"" << file << '"';
            EXPECT_EQ(o.s.op,
                      strcmp(keyword, "-fe_reg_load") == 0 ? operation::load : operation::compare);
            EXPECT_STREQ(o.s.file, file);
            EXPECT_EQ(o.channel.span, 8);
            EXPECT_EQ(o.channel.chan, 31);
            // A compare or a load sets neither do_read nor do_write.
            EXPECT_EQ(o.request.do_read, 0);
            EXPECT_EQ(o.request.do_write, 0);
        }
    }
}

TEST(ReadCommandLine, HelpAndVersionOnlyAsArgumentOne)
{
    // Help and version count only as argument one, and the words after them are not read, so
    // --version --help is a version. Any other spelling or place is not help: alone it reads as
    // too short, and in a longer line as not understood.
    const RefusedCase cases[] = {
        {{"--help"}, command_help},
        {{"-h"}, command_help},
        {{"/?"}, command_help},
        {{"--help", "3", "-fe_reg_read", "1f"}, command_help},
        {{"--version"}, command_version},
        {{"--version", "--help"}, command_version},
        {{"--HELP"}, command_too_short},
        {{"-help"}, command_too_short},
        {{"--help "}, command_too_short},
        {{"1", "--help"}, command_too_short},
        {{"1", "3", "--version", "1f"}, command_not_understood},
    };
    for (const auto &c : cases) {
        Outcome o = classify(c.args);
        EXPECT_EQ(o.code, c.code) << c.args[0];
        // Neither help nor version writes the outputs.
        EXPECT_EQ(touched(o), "") << c.args[0];
    }
}

// The words after the operands, the help or the version are ignored: the
// first of them, as argv counts it; argc (here the words and the program's
// name) when there is none.
TEST(ReadCommandLine, TellsWhichWordsItIgnores)
{
    // Rows give the argv index of the first ignored word. A one-register dump of four words has
    // argc 5, so 5 means none is ignored. --dry-run is taken by read_options and moves every later
    // index up by one.
    const struct {
        std::vector<const char *> args;
        int ignored;
    } cases[] = {
        {{"1", "3", "-fe_reg_read", "1f"}, 5},
        {{"1", "3", "-fe_reg_read", "1f", "zz"}, 5},
        {{"1", "3", "-fe_reg_write", "20", "1", "0f", "x"}, 6},
        {{"1", "3", "-fe_reg_dump", "20"}, 5},
        {{"1", "3", "-fe_reg_dump", "20", "30", "40"}, 6},
        {{"1", "3", "-fe_reg_verify", "20", "1", "3", "x"}, 7},
        {{"1", "3", "-fe_reg_wait", "20", "1", "3", "5s", "1ms", "x"}, 9},
        {{"1", "3", "-fe_reg_run", "a.seq", "x"}, 5},
        {{"--dry-run", "1", "3", "-fe_reg_read", "1f", "x"}, 6},
        {{"--help", "x"}, 2},
        {{"--version"}, 2},
        {{"-h", "1", "3"}, 2},
    };
    for (const auto &c : cases) {
        Outcome o = classify(c.args);
        EXPECT_EQ(o.ignored, c.ignored) << c.args.back();
    }
}

// After the span, a word that begins with --, and -h and /?, is refused
// wherever it stands: an option of the tool, or what was likely meant as
// one; the first of them is named.
TEST(ReadCommandLine, RefusesOptionsAfterTheSpan)
{
    // Known options such as -h, /?, --json and --map=x are named option. An unknown word that
    // begins with --, --json=1 with a value, and a bare -- are named not an option. The earliest
    // wins: --frob before -h names 6, and a bad span before --frob names 1. The check also covers
    // the channel's place and a compare's file.
    const NamedRefusal cases[] = {
        {{"1", "3", "-fe_reg_read", "1f", "-h"}, command_not_understood, 5, "option"},
        {{"1", "3", "-fe_reg_read", "1f", "/?"}, command_not_understood, 5, "option"},
        {{"1", "3", "-fe_reg_read", "1f", "--json"}, command_not_understood, 5, "option"},
        {{"1", "3", "-fe_reg_read", "1f", "--map=x"}, command_not_understood, 5, "option"},
        {{"1", "3", "-fe_reg_read", "1f", "--json=1"}, command_not_understood, 5, "not an option"},
        {{"1", "3", "-fe_reg_read", "1f", "--"}, command_not_understood, 5, "not an option"},
        {{"1", "3", "-fe_reg_read", "1f", "x", "--frob", "-h"},
         command_not_understood,
         6,
         "not an option"},
        {{"1", "--frob", "-fe_reg_read", "1f"}, command_not_understood, 2, "not an option"},
        {{"1", "3", "-fe_reg_compare", "--x.set"}, command_not_understood, 4, "not an option"},
        {{"1x", "3", "-fe_reg_read", "--frob"}, command_not_understood, 1, "span"},
    };
    for (const auto &c : cases) {
        Outcome o = classify(c.args);
        EXPECT_EQ(o.code, c.code) << c.args.back();
        EXPECT_EQ(o.refusal.argument, c.argument) << c.args.back();
        EXPECT_STREQ(o.refusal.expected, c.expected) << c.args.back();
        EXPECT_EQ(touched(o), "") << c.args.back();
    }
}

// A map of two registers, read as a run reads one.
const register_map &small_map()
{
    // Static, so every test shares one read. read holds whether that read succeeded, so a failed
    // read is tried again on the next call.
    static register_map map;
    static int read = 0;
    if (!read) {
        FILE *f = tmpfile();
        // Two registers: 0x1F with LOS at bit 7 and CODE in bits 3:0 with values named 0 and 2,
        // and 0x30 with LOS_SEEN at bit 0.
        fputs("0x001F LINE_STATUS volatile\n    LOS[7]\n    CODE[3:0] 0=none 2=b8zs\n"
              "0x0030 ALARM_LATCH rclr\n    LOS_SEEN[0] w1c\n",
              f);
        // Rewound so read_register_map starts from the beginning of what was just written.
        rewind(f);
        text_error error{};
        // read becomes 1 only when read_register_map returns 0.
        read = read_register_map(f, -1, &map, &error) == 0;
        fclose(f);
        map.file = "small.map";
    }
    return map;
}

// A command line after --map small.map (span 1, channel 3), and what it
// sets of fe_reg_request and the step it reads.
struct MapRequest {
    std::vector<const char *> args;
    fe_reg_req request;
    step want;
};

// A command line after --map small.map, and the argument its refusal names
// (in argv, --map and its file included) with what was expected there.
struct MapRefusal {
    std::vector<const char *> args;
    const char *expected;
    int argument;
};

// A read alone sets its register in fe_reg_request too.
fe_reg_req read_request(uint32_t reg)
{
    // The order is do_read, read_reg, do_write, write_reg, write_value, as request_differences
    // names them.
    return fe_reg_req{1, reg, 0, 0, 0};
}

Outcome classify_with(const std::vector<const char *> &after, const register_map &map,
                      std::string *line)
{
    // --map and its file take argv 1 and 2, so every index a refusal names is two more than
    // without a map.
    std::vector<const char *> args = {"--map", "small.map"};
    args.insert(args.end(), after.begin(), after.end());
    // The label lists only the words after the map, each followed by a space.
    for (const char *arg : after)
        *line += std::string(arg) + " ";
    // The map is handed to read_command_line so names resolve.
    return classify(args, &map);
}

// With a map: names in any case wherever a register goes, REG.FIELD with a
// value by number or by name, and every way to get one wrong.
TEST(ReadCommandLine, WithAMap)
{
    const register_map &map = small_map();
    // Guards the rows below: a map that failed to read would not hold 2 registers.
    ASSERT_EQ(map.count, 2U);
    // Names match in any case, and a number not in the map (21) is still a register. REG.FIELD
    // shifts the value into the field and masks it: 1f.los with 1 gives value 0x80, mask 0x80, and
    // CODE with B8ZS gives 0x02, mask 0x0F. A register name with an explicit mask keeps it. A
    // field form takes no mask word, so a wait's next word is its timeout.
    const MapRequest requests[] = {
        {{"1", "3", "-fe_reg_read", "line_status"},
         read_request(0x1F),
         expect(operation::read).reg(0x1F)},
        {{"1", "3", "-fe_reg_read", "0x1f"}, read_request(0x1F), expect(operation::read).reg(0x1F)},
        {{"1", "3", "-fe_reg_read", "21"}, read_request(0x21), expect(operation::read).reg(0x21)},
        {{"1", "3", "-fe_reg_modify", "Line_Status.code", "B8ZS"},
         no_request,
         masked(operation::modify, 0x1F, 0x02, 0x0F)},
        {{"1", "3", "-fe_reg_verify", "1f.los", "1"},
         no_request,
         masked(operation::verify, 0x1F, 0x80, 0x80)},
        {{"1", "3", "-fe_reg_verify", "alarm_latch", "1", "1"},
         no_request,
         masked(operation::verify, 0x30, 1, 1)},
        {{"1", "3", "-fe_reg_wait", "ALARM_LATCH.LOS_SEEN", "0", "5s"},
         no_request,
         masked(operation::wait, 0x30, 0, 1).duration(5000).interval(10)},
    };
    for (const auto &c : requests) {
        std::string line;
        Outcome o = classify_with(c.args, map, &line);
        EXPECT_EQ(o.code, command_request) << line;
        EXPECT_EQ(differences(o, c.request, channel_1_3, c.want), "") << line;
    }
    // With --map and its file counted, the register stands at 6 and its value at 7. A value must
    // fit its field: 10 in CODE's four bits is refused, as is a value name the field lacks. A mask
    // word after a field form is refused at 8.
    const MapRefusal refusals[] = {
        // The field form without its value: never read past the arguments.
        {{"1", "3", "-fe_reg_verify", "LINE_STATUS.LOS"}, "value", 7},
        {{"1", "3", "-fe_reg_modify", "LINE_STATUS.LOS"}, "value", 7},
        {{"1", "3", "-fe_reg_wait", "LINE_STATUS.LOS"}, "value", 7},
        {{"1", "3", "-fe_reg_wait", "LINE_STATUS.LOS", "1"}, "timeout", 8},
        {{"1", "3", "-fe_reg_verify", "LINE_STATUS.LOS", "1", "80"}, "mask", 8},
        {{"1", "3", "-fe_reg_read", "LIN_STATUS"}, "register", 6},
        {{"1", "3", "-fe_reg_modify", "LINE_STATUS.AIS", "1"}, "field", 6},
        {{"1", "3", "-fe_reg_modify", "NOPE.LOS", "1"}, "register", 6},
        {{"1", "3", "-fe_reg_modify", ".LOS", "1"}, "register", 6},
        {{"1", "3", "-fe_reg_modify", "LINE_STATUS.", "1"}, "field", 6},
        {{"1", "3", "-fe_reg_modify", "LINE_STATUS.CODE", "10"}, "value", 7},
        {{"1", "3", "-fe_reg_modify", "LINE_STATUS.CODE", "hdb3"}, "value", 7},
        // An option of the tool after the span is refused, never ignored.
        {{"1", "3", "-fe_reg_read", "1f", "--map", "other.map"}, "option", 7},
        {{"1", "3", "-fe_reg_read", "1f", "--map=other.map"}, "option", 7},
    };
    for (const auto &c : refusals) {
        std::string line;
        Outcome o = classify_with(c.args, map, &line);
        EXPECT_EQ(o.code, command_not_understood) << line;
        EXPECT_EQ(touched(o), "") << line;
        EXPECT_EQ(o.refusal.argument, c.argument) << line;
        EXPECT_STREQ(o.refusal.expected, c.expected) << line;
    }
}

} // namespace
