#include "sequence.h"

#include <cstring>
#include <deque>
#include <string>

#include "operations.h"
#include "read_step.h"

// The most words a line holds: an operation and its most operands, and one
// more, which is then refused as more than it takes.
static const int line_words_max = 7;

// The file names that steps give, kept for as long as the run: a deque,
// so that a name already given keeps its place as more are added.
static std::deque<std::string> names;

// "feregtool: FILE:LINE: " before a fault of a line.
static void report_at(const char *file, uint32_t line)
{
    fputs(FEREGTOOL_NAME ": ", stderr);
    text_print_place(text_place{file, line, -1});
}

static int refuse_line(const char *file, uint32_t line, const char *const *words,
                       const refusal &why)
{
    report_at(file, line);
    print_refusal(words, why);
    fputc('\n', stderr);
    return -1;
}

// Splits a line's text into its words, each ending at a NUL, in copy.
// Returns how many, at most line_words_max.
static int split_words(const text_line &line, char *copy, const char **words)
{
    memcpy(copy, line.text, line.length);
    copy[line.length] = '\0';
    int count = 0;
    const char *p = copy;
    const char *end = copy + line.length;
    const char *word = nullptr;
    while (count < line_words_max && text_next_word(&p, end, &word)) {
        words[count++] = word;
        if (p < end) {
            copy[p - copy] = '\0';
            p++;
        }
    }
    return count;
}

// A set that no step may read (see load_register_set), by why it may not.
static int refuse_unreadable(const char *file, uint32_t line, const char *const *words, int why)
{
    const char *reason = why == set_is_sequence ? "is the sequence itself, which no step reads"
                         : why == set_is_terminal
                             ? "is a terminal, which no step of a sequence reads"
                             : "is standard input, which no step of a sequence reads";
    return refuse_line(
        file, line, words,
        refusal{refusal_kind::word, 1, "file", reason, nullptr, nullptr, 0, nullptr});
}

// A step of a sequence, read from the words of its line, with the set it
// names; what is wrong with the set is said after the line's FILE:LINE.
static int read_line_step(const char *const *words, int count, const char *file, int fd,
                          uint32_t line, const register_map *map, step *s)
{
    refusal why{};
    // The tool's options have no place in a sequence; a word that could be
    // taken for one is refused as on the command line after the span.
    if (refuse_options(words, count, "on the command line, before the span", &why) != 0)
        return refuse_line(file, line, words, why);
    int taken = read_step(words, count, map, s, &why);
    if (taken < 0)
        return refuse_line(file, line, words, why);
    // A sequence is a new format: no word after the operands is ignored.
    if (taken < count)
        return refuse_line(file, line, words,
                           refusal{refusal_kind::extra, taken, nullptr, nullptr, nullptr,
                                   operation_of(s->op).keyword, 0, nullptr});
    // A diff compares the channels of the whole run, not a step of each.
    if (operation_of(s->op).file == file_use::sequence ||
        operation_of(s->op).across_channels != nullptr)
        return refuse_line(file, line, words,
                           refusal{refusal_kind::word, 0, nullptr, "cannot stand in a sequence",
                                   nullptr, nullptr, 0, nullptr});
    // Standard input by its own name here; by any other, once the set is
    // open (/dev/stdin, the file it was redirected from).
    if (s->file != nullptr && strcmp(s->file, "-") == 0)
        return refuse_unreadable(file, line, words, set_is_standard_input);
    s->line = line;
    // The file a step names lives as long as the run.
    if (s->file != nullptr) {
        names.emplace_back(s->file);
        s->file = names.back().c_str();
    }
    int read = read_step_files(s, map, text_place{file, line, fd});
    if (read > 0)
        return refuse_unreadable(file, line, words, read);
    return read;
}

// The fault's line, for *fault_line, and -1.
static int faulted(uint32_t line, uint32_t *fault_line)
{
    if (fault_line != nullptr)
        *fault_line = line;
    return -1;
}

int read_sequence_from(FILE *in, int fd, const char *file, const register_map *map, run *r,
                       uint32_t *fault_line)
{
    static text_reader reader;
    text_start(&reader, in, fd);
    r->steps.clear();
    names.clear();
    text_error error{};
    text_line line{};
    int got = 0;
    while ((got = text_next_line(&reader, &line, &error)) > 0) {
        text_cut_comment(&line);
        char copy[text_line_max + 1];
        const char *words[line_words_max];
        int count = split_words(line, copy, words);
        if (count == 0)
            continue;
        if (step_count(*r) == run_steps_max) {
            report_at(file, line.number);
            fprintf(stderr, "more than %lu steps\n", static_cast<unsigned long>(run_steps_max));
            return faulted(line.number, fault_line);
        }
        step s{};
        if (read_line_step(words, count, file, in != nullptr ? -1 : fd, line.number, map, &s) != 0)
            return faulted(line.number, fault_line);
        r->steps.push_back(s);
    }
    if (got < 0) {
        text_report(file, error);
        return faulted(error.line, fault_line);
    }
    if (r->steps.empty()) {
        fputs(FEREGTOOL_NAME ": ", stderr);
        text_print_path(file);
        fputs(": the sequence holds no step\n", stderr);
        return faulted(0, fault_line);
    }
    // A watch until interrupted ends only the run it ends.
    for (uint32_t i = 0; i + 1 < step_count(*r); i++) {
        const step &s = r->steps[i];
        if (operation_of(s.op).until_interrupted && s.duration == 0) {
            report_at(file, s.line);
            fputs("a watch until interrupted (0s) can only be the last step\n", stderr);
            return faulted(s.line, fault_line);
        }
    }
    return 0;
}

int read_sequence(const char *file, const register_map *map, run *r, uint32_t *fault_line)
{
    text_error error{};
    int fd = text_open(file, &error);
    if (fd < 0) {
        text_report(file, error);
        return faulted(0, fault_line);
    }
    int read = read_sequence_from(nullptr, fd, file, map, r, fault_line);
    text_close(fd);
    return read;
}
