#include "command_line.h"

#include <cstdio>

#include "disturb.h"
#include "numbers.h"
#include "read_step.h"
#include "report.h"
#include "sequence.h"
#include "text_lines.h"

fe_reg_req fe_reg_request;
run fe_reg_run;

static int is_help(const char *arg)
{
    return text_same(arg, "--help") || text_same(arg, "-h") || text_same(arg, "/?");
}

// The tool's options, which go before the span: after it, where the rest
// of a command line is ignored, one would be ignored with what it asks for
// (a map's protections, for one).
static int is_option(const char *arg)
{
    static const char *const options[] = {"--map",    "--dry-run", "--json",
                                          "--decode", "--help",    "--version"};
    for (const char *option : options) {
        // cppcheck-suppress useStlAlgorithm ; a loop over a table, as everywhere
        if (text_same(arg, option))
            return 1;
    }
    return text_begins(arg, "--map=");
}

static command refuse(refusal *why, int word, const char *expected, const char *why_text = nullptr)
{
    *why = refusal{refusal_kind::word, word, expected, why_text, nullptr, nullptr, 0};
    return command::not_understood;
}

static command misplaced(refusal *why, int word)
{
    *why = refusal{refusal_kind::option, word, nullptr, nullptr, nullptr, nullptr, 0};
    return command::not_understood;
}

static command missing(refusal *why, int argc, const char *expected, const char *keyword)
{
    *why = refusal{refusal_kind::missing, argc, expected, nullptr, nullptr, keyword, 0};
    return command::too_short;
}

int read_options(int argc, const char *const *argv, options *o, refusal *why)
{
    *o = options{nullptr, 0, 0};
    int at = 1;
    for (; at < argc; at++) {
        const char *arg = argv[at];
        if (text_same(arg, "--dry-run")) {
            o->dry_run = 1;
            continue;
        }
        if (text_same(arg, "--json")) {
            o->json = 1;
            continue;
        }
        const char *map = nullptr;
        if (text_begins(arg, "--map=") && arg[6] != '\0')
            map = arg + 6;
        else if (text_same(arg, "--map") && at + 1 < argc)
            map = argv[++at];
        else if (text_same(arg, "--map") || text_same(arg, "--map=")) {
            missing(why, argc, "file", "--map");
            return -1;
        } else
            break;
        if (o->map != nullptr) {
            refuse(why, at - (arg != argv[at]), nullptr, "is given twice; a run has one map");
            return -1;
        }
        o->map = map;
    }
    return at;
}

command read_command_line(int argc, const char *const *argv, int from, const register_map *map,
                          fe_reg_req *request, step *s, refusal *why)
{
    const char *const *arg = argv + from - 1; // arg[1] is where the span goes
    int n = argc - from + 1;
    if (n >= 2 && is_help(arg[1]))
        return command::help;
    if (n >= 2 && text_same(arg[1], "--version"))
        return command::version;
    if (n >= 2 && text_same(arg[1], "--decode")) {
        if (map == nullptr) {
            missing(why, argc, "--map MAP before it", "--decode");
            return n < 4 ? command::too_short : command::not_understood;
        }
        if (n < 3)
            return missing(why, argc, "set", "--decode");
        for (int i = from + 2; i < argc; i++) {
            if (is_option(argv[i]))
                return misplaced(why, i);
        }
        *s = step{};
        s->file = arg[2];
        return command::decode;
    }
    if (n < 4) {
        const char *const expected[] = {"span", "span", "channel", "operation"};
        return missing(why, argc, expected[n < 0 ? 0 : n], nullptr);
    }

    // Every number is checked, in the order given, before the range it
    // makes is judged: a typing mistake is reported as one.
    fe_reg_req req{};
    if (!decimal_number(arg[1], &req.span)) {
        refuse(why, from, "span");
        why->decimal = 1;
        return command::not_understood;
    }
    for (int i = from + 1; i < argc; i++) {
        if (is_option(argv[i]))
            return misplaced(why, i);
    }
    if (!decimal_number(arg[2], &req.chan)) {
        refuse(why, from + 1, "channel");
        why->decimal = 1;
        return command::not_understood;
    }
    // The words from the operation on; those after its operands are
    // ignored, as scripts have always relied on.
    step got{};
    if (read_step(argv + from + 2, argc - from - 2, map, &got, why) < 0) {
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
    req.do_read = got.op == operation::read;
    req.read_reg = req.do_read ? got.reg : 0;
    req.do_write = got.op == operation::write;
    req.write_reg = req.do_write ? got.reg : 0;
    req.write_value = req.do_write ? got.value : 0;
    *request = req;
    *s = got;
    return command::run;
}

command read_command_words(int argc, const char *const *argv, options *o, step *first, refusal *why)
{
    int from = read_options(argc, argv, o, why);
    // What is refused from here on is refused in the format asked for.
    report_choose(o->json, 0);
    if (from < 0)
        return why->kind == refusal_kind::missing ? command::too_short : command::not_understood;
    // A map is read whole, and checked, before the command line's names;
    // a run has none without one.
    given_map = nullptr;
    if (o->map != nullptr) {
        if (load_register_map(o->map, &fe_reg_map) != 0)
            return command::refused;
        given_map = &fe_reg_map;
    }
    command c = read_command_line(argc, argv, from, given_map, &fe_reg_request, first, why);
    // A decode has nothing to plan: it never touches a card.
    if (c == command::decode && o->dry_run)
        return refuse(why, from, nullptr, "touches no card, and has no plan for --dry-run");
    return c;
}

command read_command(int argc, const char *const *argv, register_set *decoded, refusal *why)
{
    options o{};
    step first{};
    command c = read_command_words(argc, argv, &o, &first, why);
    if (c == command::decode)
        return load_register_set(first.file, decoded) == 0 ? command::decode : command::refused;
    if (c != command::run)
        return c;
    fe_reg_request.dry_run = o.dry_run;
    fe_reg_request.json = o.json;
    register_store_clear();
    // A sequence is read whole, and checked, with every set it names; so is
    // the set of a step on the command line.
    if (first.op == operation::run) {
        fe_reg_request.sequence = first.file;
        if (read_sequence(first.file, given_map, &fe_reg_run) != 0)
            return command::refused;
    } else {
        fe_reg_request.sequence = nullptr;
        if (read_step_files(&first, text_place{}) != 0)
            return command::refused;
        fe_reg_run.count = 1;
        fe_reg_run.steps[0] = first;
    }
    // A watch at a terminal keeps its table on the screen; a dry run only
    // plans one.
    int watch = 0;
    for (uint32_t i = 0; i < fe_reg_run.count && !o.dry_run; i++)
        watch = watch || fe_reg_run.steps[i].op == operation::watch;
    report_choose(o.json, watch);
    return command::run;
}

void report_refusal(const char *const *argv, const refusal &why)
{
    fputs(FEREGTOOL_NAME ": ", stderr);
    print_refusal(argv, why);
    fputs("; see " FEREGTOOL_NAME " --help\n", stderr);
}
