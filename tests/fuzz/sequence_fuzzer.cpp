// Fuzzes the sequence reader: any bytes, read from a file as a run reads a
// sequence, are either refused at the line that a plain reference reading
// refuses (0 for the file as a whole), or read into exactly the steps, in
// order and with their lines, that the reference reads. The reference is
// the fuzzer's own: a table of each keyword's operands, and the C
// library's reading of numbers and durations.
//
// A set that a step names is a file: @SET in the input stands for the path
// of a set of two registers that the fuzzer writes, @BAD for one that no
// reader takes. The reference takes a set only where its path is that
// first set's (realpath), and refuses every other: a file elsewhere that
// happens to hold a valid set would make a false alarm.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "named_file.h"
#include "reference_text.h"
#include "sequence.h"
#include "step_builder.h"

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

// No step reads standard input here: a set named /dev/stdin or /dev/null
// is refused by the sequence as standard input, and by the reference as a
// set other than its own.
// NOLINTNEXTLINE(cert-err58-cpp)
const int no_input = [] { return freopen("/dev/null", "r", stdin) != nullptr; }();

// The operands of each operation, as the reference reads them.
enum class kind : uint8_t { reg, last, value, mask, duration, interval, set, sequence };

// What an operation checks once its operands are read.
enum class check : uint8_t {
    none,
    range, // last at or after first, at most 65,536 registers; last left
           // out: 256 registers on from first
    mask   // a mask of at least one bit of the byte
};

// The members in the order a row reads.
struct grammar { // NOLINT(clang-analyzer-optin.performance.Padding)
    const char *keyword;
    operation op;
    int operands;
    kind kinds[5];
    int required;          // the first ones; the rest may be left out
    uint32_t fallbacks[5]; // of those left out
    check checked;
};

const grammar grammars[] = {
    {"-fe_reg_read", operation::read, 1, {kind::reg}, 1, {}, check::none},
    {"-fe_reg_write", operation::write, 2, {kind::reg, kind::value}, 2, {}, check::none},
    {"-fe_reg_dump", operation::dump, 2, {kind::reg, kind::last}, 1, {}, check::range},
    {"-fe_reg_modify",
     operation::modify,
     3,
     {kind::reg, kind::value, kind::mask},
     3,
     {},
     check::none},
    {"-fe_reg_save", operation::save, 2, {kind::reg, kind::last}, 1, {}, check::range},
    {"-fe_reg_compare", operation::compare, 1, {kind::set}, 1, {}, check::none},
    {"-fe_reg_load", operation::load, 1, {kind::set}, 1, {}, check::none},
    {"-fe_reg_verify",
     operation::verify,
     3,
     {kind::reg, kind::value, kind::mask},
     2,
     {0, 0, 0xFF},
     check::mask},
    {"-fe_reg_wait",
     operation::wait,
     5,
     {kind::reg, kind::value, kind::mask, kind::duration, kind::interval},
     4,
     {0, 0, 0, 0, 10},
     check::mask},
    {"-fe_reg_watch",
     operation::watch,
     4,
     {kind::reg, kind::last, kind::duration, kind::interval},
     3,
     {0, 0, 0, 100},
     check::range},
    {"-fe_reg_run", operation::run, 1, {kind::sequence}, 1, {}, check::none},
};

// The set that @SET names, and where it is, as realpath gives it.
std::string good_set;
std::string good_set_real;
std::string bad_set;

// A word that the tool takes for one of its options, or for one meant.
bool is_option_like(const std::string &word)
{
    return word.compare(0, 2, "--") == 0 || word == "-h" || word == "/?";
}

// The registers of the set that word names: 2 for the fuzzer's own set,
// -1 for any other.
int set_registers(const std::string &word)
{
    char real[PATH_MAX];
    if (realpath(word.c_str(), real) == nullptr)
        return -1;
    return good_set_real == real ? 2 : -1;
}

// Reads the words of a line into *s by the grammar; false for a line that
// the reference refuses.
bool reference_step(const std::vector<std::string> &words, step *s, std::string *file)
{
    for (const std::string &w : words) {
        // cppcheck-suppress useStlAlgorithm ; a loop over words, as everywhere
        if (is_option_like(w))
            return false;
    }
    const grammar *g = nullptr;
    for (const grammar &row : grammars) {
        if (words[0] == row.keyword)
            g = &row; // cppcheck-suppress useStlAlgorithm ; a loop over a table, as everywhere
    }
    auto given = static_cast<int>(words.size()) - 1;
    if (g == nullptr || given < g->required || given > g->operands)
        return false;
    step_builder b = expect(g->op);
    for (int i = 0; i < g->operands; i++) {
        const char *word = i < given ? words[static_cast<size_t>(i) + 1].c_str() : nullptr;
        uint32_t v = g->fallbacks[i];
        switch (g->kinds[i]) {
        case kind::reg:
        case kind::last:
        case kind::value:
        case kind::mask:
            if (word != nullptr && !reference_hex(word, &v))
                return false;
            break;
        case kind::duration:
        case kind::interval:
            if (word != nullptr &&
                (reference_duration(word, &v) != 1 || (g->kinds[i] == kind::interval && v == 0)))
                return false;
            break;
        case kind::set: {
            int registers = set_registers(word);
            if (registers < 0)
                return false;
            b.s.set.count = static_cast<uint32_t>(registers);
            *file = word;
            break;
        }
        case kind::sequence:
            return false; // a sequence runs no sequence
        }
        switch (g->kinds[i]) {
        case kind::reg:
            b.reg(v);
            break;
        case kind::last:
            b.last(word != nullptr ? v : b.s.reg > UINT32_MAX - 255 ? UINT32_MAX : b.s.reg + 255);
            break;
        case kind::value:
            b.value(v);
            break;
        case kind::mask:
            b.mask(v);
            break;
        case kind::duration:
            b.duration(v);
            break;
        case kind::interval:
            b.interval(v);
            break;
        case kind::set:
        case kind::sequence:
            break;
        }
    }
    if (g->checked == check::range &&
        (b.s.last < b.s.reg || static_cast<uint64_t>(b.s.last) - b.s.reg >= 65536U))
        return false;
    if (g->checked == check::mask && (b.s.mask & 0xFFU) == 0)
        return false;
    *s = b;
    return true;
}

struct expected {
    uint32_t fault; // the line refused, 0 for the file; accepted when none
    bool refused;
    std::vector<step> steps;
    std::vector<std::string> files;
};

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
        std::string file;
        if (want.steps.size() == 65536 || !reference_step(words, &s, &file))
            return expected{lines.number, true, {}, {}};
        s.line = lines.number;
        want.steps.push_back(s);
        want.files.push_back(file);
    }
    if (got < 0)
        return expected{lines.number, true, {}, {}};
    if (want.steps.empty())
        return expected{0, true, {}, {}};
    // A watch until interrupted (0s) ends the run: only the last step.
    for (size_t i = 0; i + 1 < want.steps.size(); i++) {
        if (want.steps[i].op == operation::watch && want.steps[i].duration == 0)
            return expected{want.steps[i].line, true, {}, {}};
    }
    return want;
}

// The input, opened as a run opens a sequence: by its name.
named_file input_file{"fuzz.seq", -1, {}};

// Writes the two sets that @SET and @BAD stand for, in a folder of their
// own, removed at the end.
void write_sets()
{
    static char folder[] = "/tmp/sequence_fuzzer.XXXXXX";
    if (mkdtemp(folder) == nullptr)
        abort();
    good_set = std::string(folder) + "/good.set";
    bad_set = std::string(folder) + "/bad.set";
    FILE *good = fopen(good_set.c_str(), "w");
    FILE *bad = fopen(bad_set.c_str(), "w");
    if (good == nullptr || bad == nullptr)
        abort();
    fputs("0x0020 0x5A\n0x0021 0x01 0x0F\n", good);
    fputs("0x0020 0x100\n", bad);
    fclose(good);
    fclose(bad);
    char real[PATH_MAX];
    if (realpath(good_set.c_str(), real) == nullptr)
        abort();
    good_set_real = real;
    atexit([] {
        remove(good_set.c_str());
        remove(bad_set.c_str());
        rmdir(folder);
    });
}

// The text with @SET and @BAD put in for the sets' paths.
std::string with_sets(std::string text)
{
    const struct {
        const char *mark;
        const std::string *path;
    } marks[] = {{"@SET", &good_set}, {"@BAD", &bad_set}};
    for (const auto &m : marks) {
        for (size_t at = text.find(m.mark); at != std::string::npos;
             at = text.find(m.mark, at + m.path->size()))
            text.replace(at, 4, *m.path);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/)
{
    write_sets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text = with_sets(std::string(reinterpret_cast<const char *>(data), size));
    expected want = reference_read(text);
    register_store_clear();
    static run got;
    uint32_t fault = 0;
    int result =
        read_sequence(named_file_holding(
                          &input_file, reinterpret_cast<const uint8_t *>(text.data()), text.size()),
                      nullptr, &got, &fault);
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
        step w = want.steps[i];
        w.file = want.files[i].empty() ? nullptr : want.files[i].c_str();
        std::string differ = step_differences(got.steps[i], w);
        if (!differ.empty()) {
            fprintf(report, "got/wanted:%s\n", differ.c_str());
            fail("read another step than the reference", got.steps[i].line);
        }
    }
    return 0;
}
