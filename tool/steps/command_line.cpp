#include "command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "backups.h"
#include "map_checks.h"
#include "map_rules.h"
#include "numbers.h"
#include "operations.h"
#include "read_step.h"
#include "sequence.h"
#include "text_lines.h"

fe_reg_req fe_reg_request;

static int is_help(const char *arg)
{
    return strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "/?") == 0;
}

static command refuse(refusal *why, int word, const char *expected, const char *why_text = nullptr)
{
    *why = refusal{refusal_kind::word, word, expected, why_text, nullptr, nullptr, 0, nullptr};
    return command::not_understood;
}

// An option of the tool, or what may have been meant as one, from argv's
// word from on: anywhere after the span it would be ignored with what it
// asks for (a map's protections, for one), or taken for an operand.
static int misplaced(int argc, const char *const *argv, int from, refusal *why,
                     const char *where = nullptr)
{
    if (from >= argc || refuse_options(argv + from, argc - from, where, why) == 0)
        return 0;
    why->word += from;
    return 1;
}

static command missing(refusal *why, int argc, const char *expected, const char *keyword)
{
    *why = refusal{refusal_kind::missing, argc, expected, nullptr, nullptr, keyword, 0, nullptr};
    return command::too_short;
}

int read_options(int argc, const char *const *argv, options *o, refusal *why)
{
    *o = options{nullptr, nullptr, 0, 0, 0};
    int at = 1;
    for (; at < argc; at++) {
        const char *arg = argv[at];
        if (strcmp(arg, "--dry-run") == 0) {
            o->dry_run = 1;
            continue;
        }
        if (strcmp(arg, "--json") == 0) {
            o->json = 1;
            continue;
        }
        // --map and --backup each name a file, as NAME=FILE or in the next
        // word.
        const char *const named[] = {"--map", "--backup"};
        const char *const twice[] = {"is given twice; a run has one map",
                                     "is given twice; a run has one backup"};
        const char **into[] = {&o->map, &o->backup};
        int which = -1;
        const char *file = nullptr;
        for (int k = 0; k < 2 && which < 0; k++) {
            size_t length = strlen(named[k]);
            if (strncmp(arg, named[k], length) == 0 && arg[length] == '=' &&
                arg[length + 1] != '\0')
                file = arg + length + 1;
            else if (strcmp(arg, named[k]) == 0 && at + 1 < argc)
                file = argv[++at];
            else if ((strncmp(arg, named[k], length) == 0 && arg[length] == '=') ||
                     strcmp(arg, named[k]) == 0) {
                missing(why, argc, "file", named[k]);
                return -1;
            } else
                continue;
            which = k;
        }
        if (which < 0)
            break;
        if (*into[which] != nullptr) {
            refuse(why, at - (arg != argv[at]), nullptr, twice[which]);
            return -1;
        }
        *into[which] = file;
    }
    o->span = at;
    return at;
}

// Whether --json is among the words that a command line begins with before
// its span: from the first on, each that begins with -- and each --map's
// own word, up to the first other word. A command line refused before
// read_options could reach it is refused as --json asks all the same.
static int json_asked(int argc, const char *const *argv)
{
    for (int at = 1; at < argc && begins_with(argv[at], "--"); at++) {
        if (strcmp(argv[at], "--json") == 0)
            return 1;
        if (strcmp(argv[at], "--map") == 0 || strcmp(argv[at], "--backup") == 0)
            at++;
    }
    return 0;
}

// Whether a span or channel word is a list (a range, or numbers joined by
// commas) rather than one number, which keeps its own rules: a sign, blanks.
static int is_list(const char *word)
{
    return strchr(word, ',') != nullptr || (word[0] != '\0' && strchr(word + 1, '-') != nullptr);
}

// Reads the decimal digits at *p, at least one, into *value; 0 when there
// are none or they make more than an int32_t holds.
static int list_number(const char **p, int32_t *value)
{
    int64_t n = 0;
    const char *at = *p;
    for (; **p >= '0' && **p <= '9'; (*p)++) {
        n = n * 10 + (**p - '0');
        if (n > INT32_MAX)
            return 0;
    }
    *value = static_cast<int32_t>(n);
    return *p != at;
}

static const char not_list[] = "is not a decimal number or a list of numbers and ranges (1-4,9)";

// Reads a list of numbers and ranges A-B joined by commas into *numbers, in
// the order written. Returns nullptr, or why the word is refused. A list
// longer than channels_max is refused as it is read: every pair of the run
// has a number of it.
static const char *read_list(const char *word, const char *what, std::vector<int32_t> *numbers)
{
    numbers->clear();
    const char *p = word;
    for (;;) {
        int32_t first = 0;
        int32_t last = 0;
        if (!list_number(&p, &first))
            return not_list;
        last = first;
        if (*p == '-') {
            p++;
            if (!list_number(&p, &last))
                return not_list;
            if (last < first)
                return "has a range that ends before it begins";
        }
        for (int64_t n = first; n <= last; n++) {
            if (numbers->size() >= channels_max)
                return "makes more than 1024 span and channel pairs";
            numbers->push_back(static_cast<int32_t>(n));
        }
        if (*p == '\0')
            break;
        if (*p != ',')
            return not_list;
        p++;
    }
    // Named twice, a pair would be run twice.
    std::vector<int32_t> sorted(*numbers);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return strcmp(what, "span") == 0 ? "names a span twice" : "names a channel twice";
    return nullptr;
}

// Reads the span or channel word at index word of argv into *numbers: one
// number as ever, or a list. Returns 0, or -1 with *why.
static int read_numbers(const char *const *argv, int word, const char *what,
                        std::vector<int32_t> *numbers, refusal *why)
{
    if (!is_list(argv[word])) {
        int32_t n = 0;
        if (!decimal_number(argv[word], &n)) {
            refuse(why, word, what);
            why->decimal = 1;
            return -1;
        }
        numbers->assign(1, n);
        return 0;
    }
    const char *wrong = read_list(argv[word], what, numbers);
    if (wrong == nullptr)
        return 0;
    refuse(why, word, what, wrong);
    return -1;
}

command read_command_line(int argc, const char *const *argv, int from, const register_map *map,
                          fe_reg_req *request, channel_id *channel, step *s, refusal *why,
                          int *ignored, std::vector<channel_id> *channels)
{
    const char *const *arg = argv + from - 1; // arg[1] is where the span goes
    int n = argc - from + 1;
    int unused = 0;
    if (ignored == nullptr)
        ignored = &unused;
    *ignored = argc;
    // What follows the help or the version is ignored, as ever.
    if (n >= 2 && (is_help(arg[1]) || strcmp(arg[1], "--version") == 0)) {
        *ignored = from + 1;
        return is_help(arg[1]) ? command::help : command::version;
    }
    if (n >= 2 && strcmp(arg[1], "--decode") == 0) {
        if (map == nullptr) {
            missing(why, argc, "--map MAP before it", "--decode");
            return n < 4 ? command::too_short : command::not_understood;
        }
        if (n < 3)
            return missing(why, argc, "set", "--decode");
        if (misplaced(argc, argv, from + 1, why, "before --decode"))
            return command::not_understood;
        *s = step{};
        s->file = arg[2];
        *ignored = from + 2;
        return command::decode;
    }
    if (n >= 2 && strcmp(arg[1], "--reset-set") == 0) {
        if (map == nullptr) {
            missing(why, argc, "--map MAP before it", "--reset-set");
            return n < 4 ? command::too_short : command::not_understood;
        }
        // A new command: nothing after it is ignored.
        if (n > 2)
            return refuse(
                why, from + 1, nullptr,
                "follows --reset-set, which prints the map's reset values for no channel");
        return command::reset_set;
    }
    if (n < 4) {
        // Too short to run, but a word that was meant as an option is the
        // likelier mistake than the words that are missing.
        if (n >= 2 && begins_with(arg[1], "--")) {
            *why =
                refusal{refusal_kind::not_option, from, nullptr, "", nullptr, nullptr, 0, nullptr};
            return command::too_short;
        }
        if (misplaced(argc, argv, from + 1, why))
            return command::too_short;
        const char *const expected[] = {"span", "span", "channel", "operation"};
        return missing(why, argc, expected[n < 0 ? 0 : n], nullptr);
    }

    // Every number is checked, in the order given, before the range it
    // makes is judged: a typing mistake is reported as one.
    fe_reg_req req{};
    channel_id at{};
    // A word that begins with -- where the span goes was meant as an
    // option, and is not one.
    if (begins_with(arg[1], "--")) {
        *why = refusal{refusal_kind::not_option, from, nullptr, "", nullptr, nullptr, 0, nullptr};
        return command::not_understood;
    }
    std::vector<int32_t> spans;
    std::vector<int32_t> chans;
    if (read_numbers(argv, from, "span", &spans, why) != 0)
        return command::not_understood;
    if (misplaced(argc, argv, from + 1, why))
        return command::not_understood;
    if (read_numbers(argv, from + 1, "channel", &chans, why) != 0)
        return command::not_understood;
    if (spans.size() * chans.size() > channels_max) {
        refuse(why, from + 1, "channel", "makes more than 1024 span and channel pairs");
        return command::not_understood;
    }
    at = channel_id{spans[0], chans[0]};
    // The words from the operation on; those after its operands are
    // ignored, as scripts have always relied on.
    step got{};
    int taken = read_step(argv + from + 2, argc - from - 2, map, &got, why);
    if (taken < 0) {
        if (why->kind != refusal_kind::missing)
            why->word += from + 2;
        else
            why->word = argc;
        return why->kind == refusal_kind::range_backwards ||
                       why->kind == refusal_kind::range_too_long
                   ? command::range
                   : command::not_understood;
    }
    // A read or a write alone keeps the flags and fields it always had.
    request_use use = operation_of(got.op).request;
    req.do_read = use == request_use::read;
    req.read_reg = req.do_read ? got.reg : 0;
    req.do_write = use == request_use::write;
    req.write_reg = req.do_write ? got.reg : 0;
    req.write_value = req.do_write ? got.value : 0;
    *request = req;
    *channel = at;
    if (channels != nullptr) {
        // Spans outer, channels inner.
        channels->resize(spans.size() * chans.size());
        for (size_t i = 0; i < channels->size(); i++)
            (*channels)[i] = channel_id{spans[i / chans.size()], chans[i % chans.size()]};
    }
    *s = got;
    *ignored = from + 2 + taken;
    return command::run;
}

static command read_words(int argc, const char *const *argv, command_read *into, options *o,
                          step *first, refusal *why, int *ignored)
{
    int from = read_options(argc, argv, o, why);
    if (from < 0)
        return why->kind == refusal_kind::missing ? command::too_short : command::not_understood;
    // A map is read whole, and checked, before the command line's names;
    // a run has none without one.
    into->given = nullptr;
    if (o->map != nullptr) {
        if (load_register_map(o->map, &into->map) != 0)
            return command::refused;
        into->given = &into->map;
    }
    command c = read_command_line(argc, argv, from, into->given, &fe_reg_request, &into->r.channel,
                                  first, why, ignored, &into->r.channels);
    // A decode has nothing to plan: it never touches a card.
    if ((c == command::decode || c == command::reset_set) && o->dry_run)
        return refuse(why, from, nullptr, "touches no card, and has no plan for --dry-run");
    return c;
}

command read_command_words(int argc, const char *const *argv, command_read *into, options *o,
                           step *first, refusal *why, int *ignored)
{
    command c = read_words(argc, argv, into, o, first, why, ignored);
    // What is refused is refused in the format asked for, even where the
    // options were not all read.
    if (c != command::run && c != command::decode && c != command::reset_set &&
        c != command::help && c != command::version)
        o->json = json_asked(argc, argv);
    return c;
}

// Says on standard error which words of the command line were ignored,
// from ignored on, after the word that the span's place holds (the help,
// the version, --decode FILE) or the operation and the operands it took,
// by the names that the usage gives them.
static void say_ignored(int argc, const char *const *argv, int from, int ignored, command c)
{
    if (ignored >= argc)
        return;
    fputs(FEREGTOOL_NAME ": ignored after ", stderr);
    const operation_row *row = c == command::run ? operation_named(argv[from + 2]) : nullptr;
    if (row == nullptr) {
        fputs(argv[from], stderr);
        if (c == command::decode)
            fputs(" FILE", stderr);
    } else {
        fputs(row->keyword, stderr);
        // With REG.FIELD, which stands for the register and the mask, the
        // mask takes no word.
        int given = ignored - from - 3;
        int by_field = given < row->operands;
        for (int i = 0; i < row->operands; i++) {
            const operand &o = row->operands_of[i];
            if (by_field && o.kind == operand_kind::mask)
                continue;
            fprintf(stderr, " %s", i == 0 && by_field ? "REG.FIELD" : o.usage);
        }
    }
    fputs(":", stderr);
    for (int i = ignored; i < argc; i++) {
        fputc(' ', stderr);
        print_quoted(argv[i]);
    }
    fputc('\n', stderr);
}

// Whether the map's reset set holds a line: a set without one is one that
// no compare or load takes.
static int has_reset_line(const register_map &map)
{
    std::vector<reset_line> lines = reset_lines(map);
    return std::any_of(lines.begin(), lines.end(),
                       [](const reset_line &l) { return l.left_out == nullptr; });
}

// What takes one channel, or several: a watch keeps one channel's table,
// and a run that ends in a watch until interrupted never reaches a second;
// a diff compares two channels at least. span is the span's word in argv.
// Returns 0, or -1 with *why.
static int refuse_channels(const char *const *argv, int span, const run &r, refusal *why)
{
    const step &last = r.steps.back();
    const operation_row &row = operation_of(last.op);
    int several = r.channels.size() > 1;
    // The word that made several channels.
    int list = is_list(argv[span + 1]) ? span + 1 : span;
    if (several && r.sequence == nullptr && row.until_interrupted) {
        refuse(why, list, list == span ? "span" : "channel",
               "names several channels, and a watch takes one");
        return -1;
    }
    if (several && row.until_interrupted && last.duration == 0) {
        refuse(why, list, list == span ? "span" : "channel",
               "names several channels, and a sequence that ends in a watch until interrupted "
               "takes one");
        return -1;
    }
    if (!several && row.across_channels != nullptr) {
        refuse(why, span + 2, nullptr,
               "compares two channels or more: give span or chan as a list");
        return -1;
    }
    return 0;
}

command read_command(int argc, const char *const *argv, command_read *into, register_set *decoded,
                     refusal *why, output_choice *choice)
{
    options o{};
    step first{};
    int ignored = argc;
    command c = read_command_words(argc, argv, into, &o, &first, why, &ignored);
    *choice = output_choice{o.json, 0};
    // Neither a decode nor a reset set touches a card, or writes to one.
    if ((c == command::decode || c == command::reset_set) && o.backup != nullptr) {
        refuse_backup(o.backup, c == command::decode
                                    ? "has nothing to back up: --decode touches no card"
                                    : "has nothing to back up: --reset-set touches no card");
        return command::refused;
    }
    if (c == command::reset_set && !has_reset_line(*into->given)) {
        fputs(FEREGTOOL_NAME ": ", stderr);
        text_print_path(into->given->file);
        fputs(": no register has a reset value that a set can hold\n", stderr);
        return command::refused;
    }
    // Words ignored are said once the command line is accepted, before the
    // card: what a run leaves out of what was typed.
    if (c == command::decode) {
        if (load_register_set(first.file, decoded) != 0)
            return command::refused;
        say_ignored(argc, argv, o.span, ignored, c);
        return command::decode;
    }
    if (c == command::help || c == command::version)
        say_ignored(argc, argv, o.span, ignored, c);
    if (c != command::run)
        return c;
    into->r.dry_run = o.dry_run;
    register_store_clear();
    // A sequence is read whole, and checked, with every set it names; so is
    // the set of a step on the command line.
    if (operation_of(first.op).file == file_use::sequence) {
        into->r.sequence = first.file;
        if (read_sequence(first.file, into->given, &into->r) != 0)
            return command::refused;
    } else {
        into->r.sequence = nullptr;
        if (read_step_files(&first, into->given, text_place{nullptr, 0, -1}) != 0)
            return command::refused;
        into->r.steps.assign(1, first);
    }
    if (refuse_channels(argv, o.span, into->r, why) != 0)
        return command::not_understood;
    if (o.backup != nullptr && plan_backups(o.backup, into->given, &into->r) != 0)
        return command::refused;
    // What the run does that its words may not have meant: the command
    // line's, in the order of its words, then the sequence's.
    if (into->r.sequence == nullptr)
        say_step_notes(first, nullptr);
    say_ignored(argc, argv, o.span, ignored, c);
    for (uint32_t i = 0; into->r.sequence != nullptr && i < step_count(into->r); i++)
        say_step_notes(into->r.steps[i], into->r.sequence);
    // A watch at a terminal keeps its table on the screen; a dry run only
    // plans one.
    int watch = 0;
    for (uint32_t i = 0; i < step_count(into->r) && !o.dry_run; i++)
        watch = watch || operation_of(into->r.steps[i].op).terminal;
    choice->watch = watch;
    return command::run;
}

void report_refusal(const char *const *argv, const refusal &why)
{
    fputs(FEREGTOOL_NAME ": ", stderr);
    print_refusal(argv, why);
    fputs("; see " FEREGTOOL_NAME " --help\n", stderr);
}
