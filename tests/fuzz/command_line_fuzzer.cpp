// Fuzzes the command-line reading: the input is split at NUL bytes into
// arguments, and every outcome is checked against reference conversions
// built on the C library's strtoll and strtoull. An input that begins with
// E is read with the example map, one that begins with M with a map of its
// own (its text up to two NUL bytes): the map is read from a file as a run
// reads it, and the command line with it is checked against the same line
// without a map and against a plain search of the map's names.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "command_line.h"
#include "command_outcome.h"
#include "named_file.h"
#include "numbers.h"
#include "reference_text.h"
#include "register_map.h"
#include "step_builder.h"

namespace
{

const int max_args = 12;

// Standard error as it was at start: the fuzzer closes the target's own
// (-close_fd_mask=2), which the map's and the sets' reports would fill.
FILE *report = fdopen(dup(2), "w");

void fail(const char *what, const char *arg)
{
    fprintf(report, "broken property: %s (argument \"%s\")\n", what, arg != nullptr ? arg : "");
    fflush(report);
    abort();
}

// Returns 1 with the value when the whole text is a decimal number to
// strtoll, else 0.
int reference_decimal(const char *text, int32_t *value)
{
    char *end = nullptr;
    errno = 0;
    long long v = strtoll(text, &end, 10);
    if (end == text || !only_space_after(end))
        return 0;
    *value = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    return 1;
}

// A span or channel word: one number, as strtoll reads it, or, where it
// holds a comma or a dash after its first byte, a list of numbers and
// ranges A-B of digits alone, none twice, at most 1024. Returns 1 with the
// first number and how many the word gives, else 0.
int reference_channels(const char *text, int32_t *first, size_t *count)
{
    std::string word(text);
    if (word.find(',') == std::string::npos &&
        (word.empty() || word.find('-', 1) == std::string::npos)) {
        *count = 1;
        return reference_decimal(text, first);
    }
    std::set<long long> seen;
    size_t start = 0;
    *count = 0;
    for (;;) {
        size_t comma = word.find(',', start);
        std::string item =
            word.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t dash = item.find('-');
        std::string a = item.substr(0, dash);
        std::string b = dash == std::string::npos ? a : item.substr(dash + 1);
        auto digits = [](const std::string &t) {
            return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos &&
                   strtoll(t.c_str(), nullptr, 10) <= INT32_MAX;
        };
        if (!digits(a) || !digits(b))
            return 0;
        long long low = strtoll(a.c_str(), nullptr, 10);
        long long high = strtoll(b.c_str(), nullptr, 10);
        if (high < low || high - low + 1 > 1024 || seen.size() + (high - low + 1) > 1024)
            return 0;
        if (seen.empty())
            *first = static_cast<int32_t>(low);
        for (long long n = low; n <= high; n++) {
            if (!seen.insert(n).second)
                return 0;
        }
        *count = seen.size();
        if (comma == std::string::npos)
            return 1;
        start = comma + 1;
    }
}

void check_number(const char *text)
{
    int32_t got_decimal = 7;
    int32_t want_decimal = 0;
    int decimal_ok = reference_decimal(text, &want_decimal);
    if (decimal_number(text, &got_decimal) != decimal_ok)
        fail("decimal number recognised otherwise than by strtoll", text);
    if (got_decimal != want_decimal)
        fail("decimal conversion differs from strtoll", text);
    uint32_t got = 7;
    uint32_t want = 0;
    int hex_ok = reference_hex(text, &want);
    if (hex_number(text, &got) != hex_ok)
        fail("hex number recognised otherwise than by strtoull", text);
    if (got != want)
        fail("hex conversion differs from strtoull", text);
}

// The hexadecimal operands from argv[4] on: the first refused one's index,
// or 0 when all `count` are numbers.
int reference_operands(const char *const *argv, int count, uint32_t *operand)
{
    for (int i = 0; i < count; i++) {
        if (!reference_hex(argv[4 + i], &operand[i]))
            return 4 + i;
    }
    return 0;
}

// The durations from argv[at] on: the first refused one's index, or 0. The
// second of two is an interval, at least 1ms.
int reference_durations(const char *const *argv, int at, int count, uint32_t *ms)
{
    for (int i = 0; i < count; i++) {
        if (reference_duration(argv[at + i], &ms[i]) != 1 || (i == 1 && ms[i] == 0))
            return at + i;
    }
    return 0;
}

// Whether text (length bytes) could be a name of a map: a letter or _,
// then letters, digits and _, at most 31, not all of them hexadecimal.
int reference_name(const char *text, size_t length)
{
    if (length == 0 || length > 31 ||
        !(isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return 0;
    size_t name = 0;
    size_t hex = 0;
    for (size_t i = 0; i < length; i++) {
        auto c = static_cast<unsigned char>(text[i]);
        name += isalnum(c) || c == '_' ? 1 : 0;
        hex += isxdigit(c) ? 1 : 0;
    }
    return name == length && hex < length;
}

// REG.FIELD as a map would read it, given without one: a register's name,
// or hexadecimal digits after an optional 0x, a dot, a field's name.
int reference_field_without_map(const char *word)
{
    const char *dot = strrchr(word, '.');
    if (dot == nullptr || !reference_name(dot + 1, strlen(dot + 1)))
        return 0;
    auto length = static_cast<size_t>(dot - word);
    size_t digits = length > 2 && word[0] == '0' && (word[1] | 0x20) == 'x' ? 2 : 0;
    return reference_name(word, length) ||
           (digits < length && strspn(word + digits, "0123456789abcdefABCDEF") == length - digits);
}

// A word meant as a duration that is none: digits and points, then at
// least one letter, and no hexadecimal number.
bool reference_meant_as_duration(const char *word)
{
    uint32_t number = 0;
    if (reference_hex(word, &number) || !isdigit(static_cast<unsigned char>(word[0])))
        return false;
    size_t lead = strspn(word, "0123456789.");
    size_t letters = strspn(word + lead, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return letters > 0 && word[lead + letters] == '\0';
}

// Where operands are missing, a word that likely made it so is named: a
// duration given where one of the first hex hexadecimal operands goes
// (from argv[4] on), or, for an operation that takes a field, REG.FIELD
// given without a map; else the operand missing, at ac.
int reference_missing(const char *const *argv, int ac, int hex, bool field = false)
{
    for (int i = 4; i < ac && i < 4 + hex; i++) {
        uint32_t ms = 0;
        if (reference_duration(argv[i], &ms) != 0 || reference_meant_as_duration(argv[i]) ||
            (i == 4 && field && reference_field_without_map(argv[i])))
            return i;
    }
    return ac;
}

// An option of the tool, or what may have been meant as one (any word
// that begins with --), which is refused anywhere after the span.
int reference_option(const char *arg)
{
    return strncmp(arg, "--", 2) == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "/?") == 0;
}

// The first of argv[from..argc) that is an option of the tool, or 0.
int reference_misplaced(int argc, const char *const *argv, int from)
{
    for (int i = from; i < argc; i++) {
        if (reference_option(argv[i]))
            return i;
    }
    return 0;
}

// What a command line was read into: fe_reg_request, the channel and the
// step, as read_command_line left them; and the options before the span.
struct words_read {
    fe_reg_req request;
    channel_id channel;
    step s;
    options opts;
};

// Sentinels show whether the outputs were touched (step_builder.h).
const words_read untouched = {untouched_request, untouched_channel, untouched_step(), options{}};

// How two readings differ, "" when they do not.
std::string differences(const words_read &got, const words_read &want)
{
    return request_differences(got.request, got.channel, want.request, want.channel) +
           step_differences(got.s, want.s);
}

void fail_unless_same(const words_read &got, const words_read &want, const char *what,
                      const char *arg)
{
    std::string differ = differences(got, want);
    if (!differ.empty()) {
        fprintf(report, "got/wanted:%s\n", differ.c_str());
        fail(what, arg);
    }
}

// Reads argv as a run reads it, with the map (nullptr: none) in place of
// the one that the options name: what it was read into, the refusal's
// word, and the first word it ignores.
int read_words(int argc, const char *const *argv, const register_map *map, words_read *read,
               int *refused, int *ignored = nullptr)
{
    *read = untouched;
    refusal why{refusal_kind::word, -1, nullptr, nullptr, nullptr, nullptr, 0, nullptr};
    int from = read_options(argc, argv, &read->opts, &why);
    command c = from < 0 ? (why.kind == refusal_kind::missing ? command::too_short
                                                              : command::not_understood)
                         : read_command_line(argc, argv, from, map, &read->request, &read->channel,
                                             &read->s, &why, ignored);
    *refused = why.word;
    return code_of(c, why);
}

// Checks argv, without a map, against the references; returns what it read.
int check_without_map(int argc, const char *const *argv)
{
    words_read req{};
    int refused_word = -1;
    int ignored = -1;
    int result = read_words(argc, argv, nullptr, &req, &refused_word, &ignored);

    // What the command line should give, worked out from the references:
    // the first argument that is wrong, in the order given, is refused.
    int want = command_not_understood;
    int want_refused = -1;
    // The request, the channel and the step wanted, each operand where the
    // operation keeps it; every other field 0.
    fe_reg_req want_request{};
    channel_id want_channel{};
    size_t spans = 0;
    size_t chans = 0;
    step want_step{};
    // --map FILE (or --map=FILE), --dry-run and --json before the span, in
    // any order: the rest is read from the span on, and refusals name
    // arguments where they stand. A second map is refused.
    // --backup FILE (or --backup=FILE) as --map is.
    int base = 0;
    int map_missing = 0;
    int second_map = 0;
    // What the options ask for: a dry run, JSON, the map's file, the
    // backup's.
    int want_dry_run = 0;
    int want_json = 0;
    const char *want_file[2] = {nullptr, nullptr};
    for (int i = 1; i < argc && !map_missing && !second_map; i++) {
        if (strcmp(argv[i], "--dry-run") == 0 || strcmp(argv[i], "--json") == 0) {
            (argv[i][2] == 'd' ? want_dry_run : want_json) = 1;
            base = i;
            continue;
        }
        std::string word(argv[i]);
        int which = word.rfind("--map", 0) == 0 ? 0 : word.rfind("--backup", 0) == 0 ? 1 : -1;
        std::string name = which == 0 ? "--map" : "--backup";
        int form = which < 0 ? 0 : word == name ? 2 : word.rfind(name + "=", 0) == 0 ? 1 : 0;
        if (form == 0)
            break;
        if ((form == 1 && word.size() == name.size() + 1) || (form == 2 && i + 1 >= argc)) {
            map_missing = 1;
            break;
        }
        if (want_file[which] != nullptr) {
            second_map = i;
            break;
        }
        i += form - 1;
        want_file[which] = form == 1 ? argv[i] + name.size() + 1 : argv[i];
        base = i;
    }
    // Options read, they are the ones that stand before the span, and the
    // span is the first word after them. Past it, the same words are
    // refused below.
    if (!map_missing && !second_map &&
        (req.opts.dry_run != want_dry_run || req.opts.json != want_json ||
         req.opts.map != want_file[0] || req.opts.backup != want_file[1] ||
         req.opts.span != base + 1))
        fail("options read otherwise than the words before the span", argv[base]);
    const char *const *av = argv + base;
    int ac = argc - base;
    const char *keyword = ac >= 4 ? av[3] : "";
    uint32_t operand[3] = {0, 0, 0};
    // The operands that the operation takes; the words after them are
    // ignored.
    int taken = 0;
    if (map_missing) {
        want = command_too_short;
        want_refused = argc;
    } else if (second_map) {
        want_refused = second_map - base;
    } else if (ac >= 2 && (strcmp(av[1], "--help") == 0 || strcmp(av[1], "-h") == 0 ||
                           strcmp(av[1], "/?") == 0)) {
        want = command_help;
        taken = -2;
    } else if (ac >= 2 && strcmp(av[1], "--version") == 0) {
        want = command_version;
        taken = -2;
    } else if (ac >= 2 && (strcmp(av[1], "--decode") == 0 || strcmp(av[1], "--reset-set") == 0)) {
        want = ac < 4 ? command_too_short : command_not_understood; // no map to decode with
        want_refused = argc;
    } else if (ac < 4) {
        // Too short, a word meant as an option is named first: one that
        // begins with -- where the span goes, or an option after it.
        want = command_too_short;
        want_refused = ac >= 2 && strncmp(av[1], "--", 2) == 0 ? 1
                       : reference_misplaced(ac, av, 2) != 0   ? reference_misplaced(ac, av, 2)
                                                               : ac;
    } else if (!reference_channels(av[1], &want_channel.span, &spans)) {
        want_refused = 1;
    } else if (reference_misplaced(ac, av, 2) != 0) {
        want_refused = reference_misplaced(ac, av, 2);
    } else if (!reference_channels(av[2], &want_channel.chan, &chans) || spans * chans > 1024) {
        want_refused = 2;
    } else if (strcmp(keyword, "-fe_reg_read") == 0) {
        want_refused = ac < 5 ? reference_missing(av, ac, 1) : reference_operands(av, 1, operand);
        want_step = expect(operation::read).reg(operand[0]);
        taken = 1;
        want_request.do_read = 1;
        want_request.read_reg = operand[0];
    } else if (strcmp(keyword, "-fe_reg_write") == 0) {
        want_refused = ac < 6 ? reference_missing(av, ac, 2) : reference_operands(av, 2, operand);
        want_step = expect(operation::write).reg(operand[0]).value(operand[1]);
        taken = 2;
        want_request.do_write = 1;
        want_request.write_reg = operand[0];
        want_request.write_value = operand[1];
    } else if (strcmp(keyword, "-fe_reg_compare") == 0 || strcmp(keyword, "-fe_reg_load") == 0 ||
               strcmp(keyword, "-fe_reg_run") == 0) {
        want_refused = ac < 5 ? ac : 0;
        want_step = expect(strcmp(keyword, "-fe_reg_load") == 0      ? operation::load
                           : strcmp(keyword, "-fe_reg_compare") == 0 ? operation::compare
                                                                     : operation::run)
                        .file(ac >= 5 ? av[4] : nullptr);
        taken = 1;
    } else if (strcmp(keyword, "-fe_reg_verify") == 0) {
        operand[2] = 0xFF;
        want_refused = ac < 6 ? reference_missing(av, ac, 3, true)
                              : reference_operands(av, ac >= 7 ? 3 : 2, operand);
        // cppcheck-suppress knownConditionTrueFalse ; reference_operands wrote the mask
        if (want_refused == 0 && (operand[2] & 0xFFU) == 0)
            want_refused = 6; // a mask that checks no bit
        want_step = expect(operation::verify).reg(operand[0]).value(operand[1]).mask(operand[2]);
        taken = ac >= 7 ? 3 : 2;
    } else if (strcmp(keyword, "-fe_reg_dump") == 0 || strcmp(keyword, "-fe_reg_save") == 0 ||
               strcmp(keyword, "-fe_reg_diff") == 0) {
        want_refused = ac < 5 ? reference_missing(av, ac, 2)
                              : reference_operands(av, ac >= 6 ? 2 : 1, operand);
        taken = ac >= 6 ? 2 : 1;
        uint32_t first = operand[0];
        uint32_t last = operand[1];
        if (ac < 6)
            last = first > 0xFFFFFFFFU - 255U ? 0xFFFFFFFFU : first + 255U;
        if (want_refused == 0 && last < first) {
            want = command_dump_backwards;
        } else if (want_refused == 0 && static_cast<uint64_t>(last) - first + 1 > 65536U) {
            want = command_dump_too_long;
        } else {
            want_step = expect(strcmp(keyword, "-fe_reg_save") == 0   ? operation::save
                               : strcmp(keyword, "-fe_reg_diff") == 0 ? operation::diff
                                                                      : operation::dump)
                            .reg(first)
                            .last(last);
        }
    } else if (strcmp(keyword, "-fe_reg_modify") == 0) {
        want_refused =
            ac < 7 ? reference_missing(av, ac, 3, true) : reference_operands(av, 3, operand);
        want_step = expect(operation::modify).reg(operand[0]).value(operand[1]).mask(operand[2]);
        taken = 3;
    } else if (strcmp(keyword, "-fe_reg_wait") == 0) {
        operand[2] = 0xFF;
        uint32_t ms[2] = {0, 10};
        want_refused =
            ac < 8 ? reference_missing(av, ac, 3, true) : reference_operands(av, 3, operand);
        if (want_refused == 0)
            want_refused = reference_durations(av, 7, ac >= 9 ? 2 : 1, ms);
        // cppcheck-suppress knownConditionTrueFalse ; reference_operands wrote the mask
        if (want_refused == 0 && (operand[2] & 0xFFU) == 0)
            want_refused = 6; // a mask that checks no bit
        want_step = expect(operation::wait)
                        .reg(operand[0])
                        .value(operand[1])
                        .mask(operand[2])
                        .duration(ms[0])
                        .interval(ms[1]);
        taken = ac >= 9 ? 5 : 4;
    } else if (strcmp(keyword, "-fe_reg_watch") == 0) {
        uint32_t ms[2] = {0, 100};
        taken = ac >= 8 ? 4 : 3;
        want_refused = ac < 7 ? reference_missing(av, ac, 2) : reference_operands(av, 2, operand);
        if (want_refused == 0)
            want_refused = reference_durations(av, 6, ac >= 8 ? 2 : 1, ms);
        if (want_refused == 0 && operand[1] < operand[0]) {
            want = command_dump_backwards;
        } else if (want_refused == 0 &&
                   static_cast<uint64_t>(operand[1]) - operand[0] + 1 > 65536U) {
            want = command_dump_too_long;
        } else {
            want_step = expect(operation::watch)
                            .reg(operand[0])
                            .last(operand[1])
                            .duration(ms[0])
                            .interval(ms[1]);
        }
    } else {
        want_refused = 3;
    }
    if (want_refused > 0 && want_refused < ac)
        want_refused += base;
    else if (want_refused == ac)
        want_refused = argc;
    if (want_refused == 0 && want == command_not_understood)
        want = command_request;

    if (result != want)
        fail("command line answered otherwise than its references say", keyword);
    if ((result == command_too_short || result == command_not_understood) &&
        refused_word != want_refused)
        fail("refusal names another argument than its references say", keyword);
    // What follows the help, the version or the operands is ignored, and
    // said to be.
    if ((result == command_request || result == command_help || result == command_version) &&
        ignored != base + 4 + taken)
        fail("the words ignored begin elsewhere than its references say", keyword);
    if (result != command_request) {
        fail_unless_same(req, untouched, "refused command line changed the request", nullptr);
        return result;
    }
    if (req.channel.span != want_channel.span || req.channel.chan != want_channel.chan)
        fail("span or channel differs from strtoll", argv[1]);
    fail_unless_same(req, words_read{want_request, want_channel, want_step},
                     "request differs from its references", keyword);
    return result;
}

// Names as the reference finds them: the first name of the map's list that
// is word, in any case, by a plain search.
const map_register *reference_named(const register_map &map, const char *word)
{
    for (uint32_t i = 0; i < map.count; i++) {
        if (strcasecmp(map_text(map, map.registers[i].name), word) == 0)
            return &map.registers[i];
    }
    return nullptr;
}

// A register as the reference reads it with a map: a hexadecimal number as
// without one, else a name of the map. Returns 1 with the register.
int reference_register(const register_map &map, const char *word, uint32_t *reg)
{
    if (reference_hex(word, reg))
        return 1;
    const map_register *r = reference_named(map, word);
    if (r != nullptr)
        *reg = r->reg;
    return r != nullptr;
}

// REG.FIELD VALUE as the reference reads it: the register, the field's bits
// as the mask, and its value shifted into place. Returns 1 when all three
// are read.
int reference_field(const register_map &map, const char *word, const char *value_word, step *want)
{
    const char *dot = strrchr(word, '.');
    std::string name(word, static_cast<size_t>(dot - word));
    uint32_t reg = 0;
    if (name.empty() || !reference_register(map, name.c_str(), &reg))
        return 0;
    const map_register *r = nullptr;
    for (uint32_t i = 0; i < map.count; i++) {
        if (map.registers[i].reg == reg)
            r = &map.registers[i];
    }
    const map_field *f = nullptr;
    for (uint32_t i = 0; r != nullptr && i < r->fields; i++) {
        if (strcasecmp(map_text(map, map_fields(map, *r)[i].name), dot + 1) == 0)
            f = &map_fields(map, *r)[i];
    }
    if (f == nullptr)
        return 0;
    uint32_t bits = (2U << f->high) - (1U << f->low);
    uint32_t value = 0;
    int fits = reference_hex(value_word, &value) && value <= (bits >> f->low);
    for (uint32_t i = 0; !fits && i < f->count; i++) {
        uint8_t named = 0;
        if (strcasecmp(map_value_at(map, *f, i, &named), value_word) == 0) {
            value = named;
            fits = 1;
        }
    }
    want->reg = reg;
    want->value = value << f->low;
    want->mask = bits;
    return fits;
}

// The command line with a map: what it reads without the map it reads the
// same with it; what only the map makes readable names the registers and
// the fields that a plain search of the map finds.
void check_with_map(int argc, const char *const *argv)
{
    // As a run reads it: the map from the file that the command line names,
    // then the rest with it.
    fe_reg_request = fe_reg_req{7, 7, 7, 7, 7};
    // Kept from one input to the next, as its storage is.
    static command_read into;
    into.r.channel = channel_id{7, 7};
    step s{};
    s.file = untouched_file;
    refusal why{refusal_kind::word, -1, nullptr, nullptr, nullptr, nullptr, 0, nullptr};
    options o{};
    command c = read_command_words(argc, argv, &into, &o, &s, &why);
    if (c == command::refused)
        return; // not a map
    int result = code_of(c, why);
    // The options are refused before the map is read: a second map, one
    // without its file.
    if (into.given == nullptr) {
        if (result != command_too_short && result != command_not_understood)
            fail("the map that the command line names was not read", argv[2]);
        return;
    }
    const register_map &map = *into.given;
    words_read req{fe_reg_request, into.r.channel, s};
    if ((result == command_too_short || result == command_not_understood) &&
        (why.word < 1 || why.word > argc))
        fail("refusal names no argument of the command line", nullptr);
    // Without the map: the same words, the map's two left out (unless they
    // name a map of their own, which makes the two another command line).
    words_read plain{};
    int plain_word = 0;
    int plain_result = read_words(argc - 2, argv + 2, nullptr, &plain, &plain_word);
    options own{};
    if (read_options(argc - 2, argv + 2, &own, &why) < 0 || own.map != nullptr)
        return;
    if (plain_result == command_request || plain_result == command_dump_backwards ||
        plain_result == command_dump_too_long) {
        if (result != plain_result)
            fail("a command line read without the map reads otherwise with it", argv[3]);
        if (result == command_request)
            fail_unless_same(
                req, plain, "a command line read without the map reads otherwise with it", argv[3]);
        return;
    }
    // The words after the options: span, channel, operation, operands.
    int at = 3;
    while (at < argc && (strcmp(argv[at], "--dry-run") == 0 || strcmp(argv[at], "--json") == 0))
        at++;
    if (result != command_request || at + 3 >= argc)
        return;
    const char *op_word = argv[at + 2];
    const char *first = argv[at + 3];
    step want = s;
    uint32_t reg = 0;
    operation op = s.op;
    if (strchr(first, '.') != nullptr && !reference_hex(first, &reg) &&
        (op == operation::modify || op == operation::verify || op == operation::wait)) {
        if (at + 4 >= argc || !reference_field(map, first, argv[at + 4], &want))
            fail("REG.FIELD value read otherwise than the map names them", first);
        fail_unless_same(req, words_read{fe_reg_request, into.r.channel, want},
                         "REG.FIELD value read otherwise than the map names them", first);
        return;
    }
    if (op == operation::compare || op == operation::load || op == operation::run)
        return;
    if (!reference_register(map, first, &reg))
        fail("a register read that is neither a number nor a name of the map", first);
    // A read or a write alone has its register in fe_reg_request too.
    const fe_reg_req &r = fe_reg_request;
    if (s.reg != reg || (op == operation::read && r.read_reg != reg) ||
        (op == operation::write && r.write_reg != reg))
        fail("a register read otherwise than the map names it", op_word);
}

// The map of an input, opened as a run opens a map: by its name.
named_file map_file{"fuzz.map", -1, {}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One buffer holds every argument, each ending at its NUL.
    static char buffer[4096];
    if (size >= sizeof buffer)
        return 0;
    const char *file = nullptr;
    if (size > 0 && data[0] == 'E') {
        file = FEREGTOOL_EXAMPLE_MAP;
        data++;
        size--;
    } else if (size > 0 && data[0] == 'M') {
        const uint8_t *end = static_cast<const uint8_t *>(memmem(data + 1, size - 1, "\0\0", 2));
        if (end == nullptr)
            return 0;
        file = named_file_holding(&map_file, data + 1, static_cast<size_t>(end - data - 1));
        size -= static_cast<size_t>(end + 2 - data);
        data = end + 2;
    }
    memcpy(buffer, data, size);
    buffer[size] = '\0';

    const char *argv[max_args + 3] = {"feregtool"};
    int argc = 1;
    if (file != nullptr) {
        argv[argc++] = "--map";
        argv[argc++] = file;
    }
    size_t at = 0;
    while (argc < max_args + 2) {
        argv[argc++] = buffer + at;
        at += strlen(buffer + at) + 1;
        if (at > size)
            break;
    }
    argv[argc] = nullptr;

    for (int i = 1; i < argc; i++)
        check_number(argv[i]);
    if (file != nullptr)
        check_with_map(argc, argv);
    else
        check_without_map(argc, argv);
    return 0;
}
