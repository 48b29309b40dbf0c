// Every operation of the table, read from words made of its operands'
// kinds, planned as a dry run plans it, and its plan's operands read back:
// the same step again. What the plan shows of a step is then all that the
// step is, and what each row names of its operands is read as it says.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "operations.h"
#include "output.h"
#include "plan.h"
#include "read_step.h"
#include "register_set.h"
#include "sequence.h"
#include "step_builder.h"

namespace
{

// The files that file operands name: a register set of two lines, and a
// sequence of a step of every other row.
struct files {
    std::string set;
    std::string sequence;
};

// A word for an operand of each kind, each within a byte where the plan
// shows a byte, and what it reads as.
struct operand_word {
    const char *word;
    uint32_t read_as;
    operand_kind kind;
};
const operand_word words_of_kinds[] = {
    {"20", 0x20, operand_kind::reg},        {"2F", 0x2F, operand_kind::last},
    {"5A", 0x5A, operand_kind::value},      {"0F", 0x0F, operand_kind::mask},
    {"250ms", 250, operand_kind::duration}, {"20ms", 20, operand_kind::interval},
};

const operand_word &word_of_kind(operand_kind kind)
{
    for (const operand_word &w : words_of_kinds) {
        // cppcheck-suppress useStlAlgorithm ; a loop over a table, as everywhere
        if (w.kind == kind)
            return w;
    }
    ADD_FAILURE() << "no word for an operand kind " << static_cast<int>(kind);
    return words_of_kinds[0];
}

const char *file_for(const operation_row &row, const files &f)
{
    switch (row.file) {
    case file_use::set:
        return f.set.c_str();
    case file_use::sequence:
        return f.sequence.c_str();
    case file_use::none:
        break;
    }
    ADD_FAILURE() << row.keyword << ": a file operand, but the row names no use of a file";
    return "";
}

// How many of the row's operands must be given: the optional ones follow
// them all, as a step's words are read in order.
int required_of(const operation_row &row)
{
    int required = 0;
    while (required < row.operands && !row.operands_of[required].optional)
        required++;
    for (int i = required; i < row.operands; i++)
        EXPECT_TRUE(row.operands_of[i].optional)
            << row.keyword << ": operand " << row.operands_of[i].name
            << " is required after an optional one";
    return required;
}

// The words of a step of row with its first given operands, and the step
// they stand for: each operand given as its word reads, each left out as
// its fallback, a range's last left out 256 registers on from its first.
std::vector<std::string> words_for(const operation_row &row, int given, const files &f, step *want)
{
    std::vector<std::string> words = {row.keyword};
    step_builder b = expect(row.op);
    for (int i = 0; i < row.operands; i++) {
        const operand &o = row.operands_of[i];
        if (o.kind == operand_kind::file) {
            const char *file = i < given ? file_for(row, f) : nullptr;
            if (file != nullptr)
                words.emplace_back(file);
            b.file(file);
            continue;
        }
        const operand_word &w = word_of_kind(o.kind);
        if (i < given)
            words.emplace_back(w.word);
        uint32_t v = i < given ? w.read_as : o.fallback;
        if (o.kind == operand_kind::last && i >= given)
            v = b.s.reg + 255;
        switch (o.kind) {
        case operand_kind::reg:
            b.reg(v);
            break;
        case operand_kind::last:
            b.last(v);
            break;
        case operand_kind::value:
            b.value(v);
            break;
        case operand_kind::mask:
            b.mask(v);
            break;
        case operand_kind::duration:
            b.duration(v);
            break;
        case operand_kind::interval:
            b.interval(v);
            break;
        case operand_kind::file:
            break;
        }
    }
    *want = b;
    return words;
}

std::string joined(const std::vector<std::string> &words)
{
    std::string line;
    for (const std::string &w : words)
        line += (line.empty() ? "" : " ") + w;
    return line;
}

// Reads words with read_step, every one of them taken, then the set its
// file names as a run reads it. Returns 0, or -1 having added a failure.
int read_words(const std::vector<std::string> &words, step *s, const std::string &what)
{
    std::vector<const char *> argv;
    argv.reserve(words.size());
    for (const std::string &w : words)
        argv.push_back(w.c_str()); // cppcheck-suppress useStlAlgorithm
    refusal why{};
    int count = static_cast<int>(argv.size());
    int taken = read_step(argv.data(), count, nullptr, s, &why);
    if (taken != count) {
        ADD_FAILURE() << what << ": \"" << joined(words) << "\" took " << taken << " of " << count
                      << " words (refused word " << why.word << ")";
        return -1;
    }
    if (read_step_files(s, nullptr, text_place{nullptr, 0, -1}) != 0) {
        ADD_FAILURE() << what << ": the files of \"" << joined(words) << "\" were refused";
        return -1;
    }
    return 0;
}

// What print_plan puts on standard output for r.
std::string plan_of(const run &r)
{
    output_flush();
    FILE *capture = tmpfile();
    if (capture == nullptr) {
        ADD_FAILURE() << "no temporary file for the plan";
        return "";
    }
    int saved = dup(1);
    dup2(fileno(capture), 1);
    print_plan(r);
    int lost = output_flush();
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(lost, 0) << "the plan was not written whole";
    std::string text;
    rewind(capture);
    int c = 0;
    while ((c = fgetc(capture)) != EOF) {
        if (c != '\r') // a text mode's line ends
            text += static_cast<char>(c);
    }
    fclose(capture);
    return text;
}

// The words of a line, between blanks.
std::vector<std::string> split_words(const std::string &text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        size_t end = text.find(' ', at);
        words.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end;
    }
    return words;
}

// A plan line read back: the keyword, then each operand of the row as the
// word that its key gives, the set's register count and the line. Returns
// 0, or -1 having added a failure.
struct plan_read {
    std::vector<std::string> words;
    unsigned long registers;
    unsigned long line;
};

int read_plan_line(const std::string &text, size_t number, plan_read *got)
{
    std::vector<std::string> tokens = split_words(text);
    std::string head = "FE PLAN Step=" + std::to_string(number);
    if (tokens.size() < 4 || tokens[0] + " " + tokens[1] + " " + tokens[2] != head) {
        ADD_FAILURE() << "not the plan line of step " << number << ": " << text;
        return -1;
    }
    const operation_row *row = operation_named(tokens[3].c_str());
    if (row == nullptr) {
        ADD_FAILURE() << "no operation in the plan line: " << text;
        return -1;
    }
    *got = plan_read{{tokens[3]}, 0, 0};
    // Each key=value in the order the row names its operands, then
    // Registers after a file, then Line where the step has one.
    size_t at = 4;
    for (int i = 0; i < row->operands; i++) {
        std::string key = std::string(row->operands_of[i].key) + "=";
        if (at >= tokens.size() || tokens[at].compare(0, key.size(), key) != 0) {
            ADD_FAILURE() << row->keyword << ": no " << key
                          << " where the plan line has it: " << text;
            return -1;
        }
        got->words.push_back(tokens[at++].substr(key.size()));
        if (row->operands_of[i].kind == operand_kind::file) {
            if (at >= tokens.size() || tokens[at].compare(0, 10, "Registers=") != 0) {
                ADD_FAILURE() << row->keyword << ": no Registers= after the file: " << text;
                return -1;
            }
            got->registers = std::stoul(tokens[at++].substr(10));
        }
    }
    if (at < tokens.size() && tokens[at].compare(0, 5, "Line=") == 0)
        got->line = std::stoul(tokens[at++].substr(5));
    if (at != tokens.size()) {
        ADD_FAILURE() << row->keyword << ": more in the plan line than its operands: " << text;
        return -1;
    }
    return 0;
}

// The plan of r, each line read back into a step with read_step: the same
// steps as r's, in order, with their lines.
void expect_plan_reads_back(const run &r, const std::string &what)
{
    std::string text = plan_of(r);
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    EXPECT_EQ(from, text.size()) << what << ": the plan does not end with a line end";
    ASSERT_EQ(lines.size(), r.steps.size()) << what << ": plan\n" << text;
    for (size_t i = 0; i < lines.size(); i++) {
        const step &s = r.steps[i];
        std::string name = what + ", " + operation_of(s.op).keyword;
        plan_read back{};
        if (read_plan_line(lines[i], i + 1, &back) != 0)
            continue;
        EXPECT_EQ(back.registers, s.set.count) << name << ": " << lines[i];
        EXPECT_EQ(back.line, s.line) << name << ": " << lines[i];
        step again{};
        if (read_words(back.words, &again, name + ", read back from its plan") != 0)
            continue;
        again.line = static_cast<uint32_t>(back.line);
        EXPECT_EQ(step_differences(again, s), "") << name << ": " << lines[i];
    }
}

// Every variant of every row: its optional operands all left out, then
// given one more at a time; for each, the step read and the step wanted.
struct variant {
    std::vector<std::string> words;
    step want;
};

std::vector<variant> variants_of(const operation_row &row, const files &f)
{
    std::vector<variant> all;
    for (int given = required_of(row); given <= row.operands; given++) {
        variant v{};
        v.words = words_for(row, given, f, &v.want);
        all.push_back(v);
    }
    return all;
}

class PlanRoundTrip : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        register_store_clear();
        std::string dir = ::testing::TempDir();
        f.set = dir + "plan_round_trip.set";
        f.sequence = dir + "plan_round_trip.seq";
        FILE *set = fopen(f.set.c_str(), "w");
        ASSERT_NE(set, nullptr) << f.set;
        fputs("0x0020 0x5A\n0x0021 0x01 0x0F\n", set);
        fclose(set);
        // Each row that may stand in a sequence, in every variant, a line
        // each.
        std::string lines;
        for (size_t i = 0; i < operation_count; i++) {
            const operation_row &row = operation_of(static_cast<operation>(i));
            if (row.file == file_use::sequence || row.across_channels != nullptr)
                continue; // never a step of a sequence: a sequence, a diff across channels
            for (const variant &v : variants_of(row, f)) {
                lines += joined(v.words) + "\n";
                step want = v.want;
                want.line = static_cast<uint32_t>(sequence_steps.size() + 1);
                want.set.count = row.file == file_use::set ? 2 : 0;
                sequence_steps.push_back(want);
            }
        }
        FILE *seq = fopen(f.sequence.c_str(), "w");
        ASSERT_NE(seq, nullptr) << f.sequence;
        fputs(lines.c_str(), seq);
        fclose(seq);
    }
    void TearDown() override
    {
        remove(f.set.c_str());
        remove(f.sequence.c_str());
    }
    files f;
    std::vector<step> sequence_steps; // what the sequence holds, in order
};

TEST_F(PlanRoundTrip, EveryRowReadsBackFromItsPlan)
{
    for (size_t i = 0; i < operation_count; i++) {
        const operation_row &row = operation_of(static_cast<operation>(i));
        for (const variant &v : variants_of(row, f)) {
            std::string name = joined(v.words);
            step s{};
            if (read_words(v.words, &s, name) != 0)
                continue;
            // The set as the file holds it: two registers.
            step want = v.want;
            want.set.count = row.file == file_use::set ? 2 : 0;
            EXPECT_EQ(step_differences(s, want), "") << name;
            run r{};
            r.steps.assign(1, s);
            expect_plan_reads_back(r, name);
        }
    }
}

// -fe_reg_run plans the steps of its sequence, each with its line: they
// read back as the sequence reads them.
TEST_F(PlanRoundTrip, SequenceStepsReadBackFromTheirPlan)
{
    for (size_t i = 0; i < operation_count; i++) {
        const operation_row &row = operation_of(static_cast<operation>(i));
        if (row.file != file_use::sequence)
            continue;
        for (const variant &v : variants_of(row, f)) {
            std::string name = joined(v.words);
            step s{};
            if (read_words(v.words, &s, name) != 0)
                continue;
            run r{};
            ASSERT_EQ(read_sequence(s.file, nullptr, &r), 0) << name;
            ASSERT_EQ(r.steps.size(), sequence_steps.size()) << name;
            for (size_t k = 0; k < r.steps.size(); k++)
                EXPECT_EQ(step_differences(r.steps[k], sequence_steps[k]), "")
                    << name << ": line " << k + 1;
            expect_plan_reads_back(r, name);
        }
    }
}

} // namespace
