/*
 * Tests read_sequence_from by writing sequence text to a temporary file and reading it into the
 * shared run steps. One test checks which lines become steps and what their operands come to.
 * Another checks that each refused text reports the line of its first fault, or 0 for the file as
 * a whole. The last checks that a run of run_steps_max steps is read while one step more is
 * refused at its own line.
 */
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "sequence.h"

namespace
{

// Every read_text call passes this run to the reader, so each test reads the steps of its own
// latest call.
run steps;

// Reads text as a sequence file; returns the result, and the line refused.
int read_text(const std::string &text, uint32_t *fault)
{
    FILE *f = tmpfile();
    // -2 lies outside the 0 and -1 the tests expect from the reader, so a missing temporary file
    // fails every check.
    if (f == nullptr)
        return -2;
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    register_store_clear();
    *fault = 99;
    int result = read_sequence_from(f, -1, "test.seq", nullptr, &steps, fault);
    fclose(f);
    return result;
}

TEST(ReadSequence, ReadsEachLineAsAStep)
{
    uint32_t fault = 0;
    ASSERT_EQ(read_text("\xEF\xBB\xBF# bring-up\r\n-fe_reg_write 20 1ff\r\n\n"
                        "  -fe_reg_wait 40 1 1 5s 20ms # lock\n-fe_reg_dump 0\n"
                        "-fe_reg_watch 20 2f 0s",
                        &fault),
              0);
    ASSERT_EQ(step_count(steps), 4U);
    EXPECT_EQ(steps.steps[0].op, operation::write);
    EXPECT_EQ(steps.steps[0].line, 2U);
    EXPECT_EQ(steps.steps[0].value, 0x1FFU);
    EXPECT_EQ(steps.steps[1].op, operation::wait);
    EXPECT_EQ(steps.steps[1].line, 4U);
    EXPECT_EQ(steps.steps[1].duration, 5000U);
    EXPECT_EQ(steps.steps[1].interval, 20U);
    // The dump gave only its first register, 0, so its last is the first plus the default of 256
    // registers less one: 0xFF.
    EXPECT_EQ(steps.steps[2].last, 0xFFU);
    EXPECT_EQ(steps.steps[3].op, operation::watch);
    EXPECT_EQ(steps.steps[3].duration, 0U);
}

struct Refused {
    const char *text;
    uint32_t line; // 0 for the file as a whole
};

// The first fault, at its line; nothing read after it counts.
TEST(ReadSequence, RefusesAtTheFirstFault)
{
    const Refused cases[] = {
        {"-fe_reg_read 1f\n-fe_reg_write 20 1 zz\n", 2},
        {"-fe_reg_read 1f\n\n-fe_reg_run other.seq\n", 3},
        {"-fe_reg_compare -\n", 1},
        {"-fe_reg_watch 20 21 0s\n-fe_reg_read 1f\n", 1},
        {"-fe_reg_modify 20 1\n", 1},
        {"-fe_reg_read 4O\n", 1},
        {"-fe_reg_dump 20 1f\n", 1},
        {"-fe_reg_rd 1f\n", 1},
        {"-fe_reg_read 1f # \x01\n-fe_reg_read 1f\r-x\n", 2},
        {"# nothing\n\n", 0},
        {"", 0},
    };
    for (const auto &c : cases) {
        uint32_t fault = 0;
        EXPECT_EQ(read_text(c.text, &fault), -1) << c.text;
        EXPECT_EQ(fault, c.line) << c.text;
    }
}

TEST(ReadSequence, HoldsAtMost65536Steps)
{
    std::string text;
    for (uint32_t i = 0; i < run_steps_max; i++)
        text += "-fe_reg_read 1f\n";
    uint32_t fault = 0;
    ASSERT_EQ(read_text(text, &fault), 0);
    EXPECT_EQ(step_count(steps), run_steps_max);
    // Line run_steps_max + 1 is a comment, so the fault falls on the extra read step at
    // run_steps_max + 2.
    ASSERT_EQ(read_text(text + "# the last\n-fe_reg_read 20\n", &fault), -1);
    EXPECT_EQ(fault, run_steps_max + 2);
}

} // namespace
