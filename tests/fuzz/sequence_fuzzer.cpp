// Fuzzes the sequence reader: any bytes, read from a file as a run reads a
// sequence, are either refused at the line that a plain reference reading
// refuses (0 for the file as a whole), or read into exactly the steps, in
// order and with their lines, that the command line reads from the same
// words (which the command-line fuzzer checks against its own references).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "command_line.h"
#include "named_file.h"
#include "reference_text.h"
#include "sequence.h"

namespace
{

// Standard error as it was at start: the fuzzer closes the target's own
// (-close_fd_mask=2), which the reader's reports would fill.
FILE *report = fdopen(dup(2), "w");

void fail(const char *what, unsigned long line)
{
    fprintf(report, "broken property: %s (line %lu)\n", what, line);
    fflush(report);
    abort();
}

// No step reads standard input here: a set named /dev/stdin or /dev/null,
// which the sequence refuses as standard input, the reference refuses as
// a set that holds no register, at the same line.
// NOLINTNEXTLINE(cert-err58-cpp)
const int no_input = [] { return freopen("/dev/null", "r", stdin) != nullptr; }();

// The most words that an operation takes after its keyword, without a map.
int most_words(const char *keyword)
{
    static const struct {
        const char *keyword;
        int most;
    } table[] = {{"-fe_reg_read", 1},   {"-fe_reg_write", 2},  {"-fe_reg_dump", 2},
                 {"-fe_reg_modify", 3}, {"-fe_reg_save", 2},   {"-fe_reg_compare", 1},
                 {"-fe_reg_load", 1},   {"-fe_reg_verify", 3}, {"-fe_reg_wait", 5},
                 {"-fe_reg_watch", 4},  {"-fe_reg_run", 1}};
    for (const auto &row : table) {
        if (strcmp(keyword, row.keyword) == 0)
            return row.most;
    }
    return -1;
}

struct expected {
    uint32_t fault; // the line refused, 0 for the file; accepted when none
    bool refused;
    std::vector<step> steps;
    std::vector<std::string> files;
};

// The step that the command line "1 3 WORDS" reads, or false.
bool command_line_step(const std::vector<std::string> &words, step *s)
{
    std::vector<const char *> argv = {"feregtool", "1", "3"};
    for (const std::string &word : words)
        argv.push_back(word.c_str()); // cppcheck-suppress useStlAlgorithm
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    fe_reg_req request{};
    channel_id channel{};
    refusal why{};
    options o{};
    int from = read_options(argc, argv.data(), &o, &why);
    return from == 1 && read_command_line(argc, argv.data(), from, nullptr, &request, &channel, s,
                                          &why) == command::run;
}

expected reference_read(const std::string &text)
{
    expected want{0, false, {}, {}};
    reference_lines lines = reference_start(text);
    std::string line;
    bool has_end = false;
    int got = 0;
    while ((got = reference_next(&lines, &line, &has_end)) > 0) {
        std::vector<std::string> words = reference_words(line);
        if (words.empty())
            continue;
        step s{};
        if (want.steps.size() == run_steps_max || !command_line_step(words, &s) ||
            static_cast<int>(words.size()) - 1 > most_words(words[0].c_str()) ||
            s.op == operation::run || (s.file != nullptr && strcmp(s.file, "-") == 0))
            return expected{lines.number, true, {}, {}};
        if (s.op == operation::compare || s.op == operation::load) {
            if (load_register_set(s.file, &s.set) != 0)
                return expected{lines.number, true, {}, {}};
        }
        want.files.push_back(s.file != nullptr ? s.file : "");
        s.file = nullptr;
        s.line = lines.number;
        want.steps.push_back(s);
    }
    if (got < 0)
        return expected{lines.number, true, {}, {}};
    if (want.steps.empty())
        return expected{0, true, {}, {}};
    for (size_t i = 0; i + 1 < want.steps.size(); i++) {
        if (want.steps[i].op == operation::watch && want.steps[i].duration == 0)
            return expected{want.steps[i].line, true, {}, {}};
    }
    return want;
}

// The input, opened as a run opens a sequence: by its name.
named_file input_file{"fuzz.seq", -1, {}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    register_store_clear();
    expected want = reference_read(text);
    register_store_clear();
    static run got;
    uint32_t fault = 0;
    int result = read_sequence(named_file_holding(&input_file, data, size), nullptr, &got, &fault);
    if (want.refused) {
        if (result == 0)
            fail("read a sequence that the reference refuses", want.fault);
        if (fault != want.fault)
            fail("refused at another line than the reference", fault);
        return 0;
    }
    if (result != 0)
        fail("refused a sequence that the reference reads", fault);
    if (got.steps.size() != want.steps.size())
        fail("read another count of steps than the reference", step_count(got));
    for (uint32_t i = 0; i < step_count(got); i++) {
        const step &s = got.steps[i];
        const step &w = want.steps[i];
        if (s.op != w.op || s.line != w.line || s.reg != w.reg || s.last != w.last ||
            s.value != w.value || s.mask != w.mask || s.duration != w.duration ||
            s.interval != w.interval || s.set.count != w.set.count ||
            (s.file != nullptr ? std::string(s.file) : std::string()) != want.files[i])
            fail("read another step than the command line reads", s.line);
    }
    return 0;
}
