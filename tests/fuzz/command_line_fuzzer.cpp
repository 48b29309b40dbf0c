// Fuzzes the command-line reading: the input is split at NUL bytes into
// arguments, and every outcome is checked against reference conversions
// built on the C library's strtoll and strtoull.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command_line.h"
#include "numbers.h"
#include "same_request.h"

namespace
{

const int max_args = 12;

void fail(const char *what, const char *arg)
{
    fprintf(stderr, "broken property: %s (argument \"%s\")\n", what, arg != nullptr ? arg : "");
    abort();
}

// Whether only white space follows a number that the C library read.
int only_space_after(const char *end)
{
    while (isspace(static_cast<unsigned char>(*end)))
        end++;
    return *end == '\0';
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

// Returns 1 with the value when the whole text is a hexadecimal number to
// strtoull, else 0.
int reference_hex(const char *text, uint32_t *value)
{
    char *end = nullptr;
    errno = 0;
    unsigned long long v = strtoull(text, &end, 16);
    if (end == text || !only_space_after(end))
        return 0;
    int overflow = errno == ERANGE;
    const char *p = text;
    while (isspace(static_cast<unsigned char>(*p)))
        p++;
    int negative = *p == '-';
    // strtoull has negated a negative number in 64 bits; undo that to see
    // whether its magnitude fits in 32.
    unsigned long long magnitude = negative ? 0ULL - v : v;
    if (overflow || magnitude > 0xFFFFFFFFULL)
        *value = 0xFFFFFFFFU;
    else
        *value = static_cast<uint32_t>(negative ? 0ULL - magnitude : magnitude);
    return 1;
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

// A duration as the reference reads it: digits, then ms or s, the whole
// argument, at most 24 hours. Returns 1 with the milliseconds, -1 for more
// than 24 hours, else 0.
int reference_duration(const char *text, uint32_t *ms)
{
    size_t digits = strspn(text, "0123456789");
    const char *unit = text + digits;
    if (digits == 0 || (strcmp(unit, "ms") != 0 && strcmp(unit, "s") != 0))
        return 0;
    errno = 0;
    unsigned long long v = strtoull(text, nullptr, 10);
    unsigned long long day = 86400000ULL;
    if (errno == ERANGE || v > day || (*unit == 's' && v > day / 1000))
        return -1;
    *ms = static_cast<uint32_t>(*unit == 's' ? v * 1000 : v);
    return 1;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One buffer holds every argument, each ending at its NUL.
    static char buffer[4096];
    if (size >= sizeof buffer)
        return 0;
    memcpy(buffer, data, size);
    buffer[size] = '\0';

    const char *argv[max_args + 1] = {"feregtool"};
    int argc = 1;
    size_t at = 0;
    while (argc < max_args) {
        argv[argc++] = buffer + at;
        at += strlen(buffer + at) + 1;
        if (at > size)
            break;
    }
    argv[argc] = nullptr;

    for (int i = 1; i < argc; i++)
        check_number(argv[i]);

    static const char sentinel[] = "untouched";
    const fe_reg_req untouched = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, sentinel, 7, 7, 7, 7};
    fe_reg_req req = untouched;
    command_refusal refusal{-1, nullptr, nullptr, nullptr, nullptr, 0};
    int result = read_command_line(argc, argv, nullptr, &req, &refusal);

    // What the command line should give, worked out from the references:
    // the first argument that is wrong, in the order given, is refused.
    int want = command_not_understood;
    int want_refused = -1;
    fe_reg_req want_req{};
    // --map FILE (or --map=FILE) before the span: the rest is read from
    // the span on, and refusals name arguments where they stand.
    int base = 0;
    int map_missing = 0;
    if (argc >= 2 && strncmp(argv[1], "--map=", 6) == 0)
        map_missing = argv[1][6] == '\0' ? 1 : (base = 1, 0);
    else if (argc >= 2 && strcmp(argv[1], "--map") == 0)
        map_missing = argc < 3 ? 1 : (base = 2, 0);
    const char *const *av = argv + base;
    int ac = argc - base;
    const char *keyword = ac >= 4 ? av[3] : "";
    uint32_t operand[3] = {0, 0, 0};
    if (map_missing) {
        want = command_too_short;
        want_refused = argc;
    } else if (ac >= 2 && (strcmp(av[1], "--help") == 0 || strcmp(av[1], "-h") == 0 ||
                           strcmp(av[1], "/?") == 0)) {
        want = command_help;
    } else if (ac >= 2 && strcmp(av[1], "--version") == 0) {
        want = command_version;
    } else if (ac >= 2 && strcmp(av[1], "--decode") == 0) {
        want = ac < 4 ? command_too_short : command_not_understood; // no map to decode with
        want_refused = argc;
    } else if (ac < 4) {
        want = command_too_short;
        want_refused = ac;
    } else if (!reference_decimal(av[1], &want_req.span)) {
        want_refused = 1;
    } else if (!reference_decimal(av[2], &want_req.chan)) {
        want_refused = 2;
    } else if (strcmp(keyword, "-fe_reg_read") == 0) {
        want_refused = ac < 5 ? ac : reference_operands(av, 1, operand);
        want_req.op = op_read;
        want_req.do_read = 1;
        want_req.read_reg = operand[0];
    } else if (strcmp(keyword, "-fe_reg_write") == 0) {
        want_refused = ac < 6 ? ac : reference_operands(av, 2, operand);
        want_req.op = op_write;
        want_req.do_write = 1;
        want_req.write_reg = operand[0];
        want_req.write_value = operand[1];
    } else if (strcmp(keyword, "-fe_reg_compare") == 0 || strcmp(keyword, "-fe_reg_load") == 0) {
        want_refused = ac < 5 ? ac : 0;
        want_req.op = strcmp(keyword, "-fe_reg_load") == 0 ? op_load : op_compare;
        want_req.file = ac >= 5 ? av[4] : nullptr;
    } else if (strcmp(keyword, "-fe_reg_verify") == 0) {
        operand[2] = 0xFF;
        want_refused = ac < 6 ? ac : reference_operands(av, ac >= 7 ? 3 : 2, operand);
        if (want_refused == 0 && (operand[2] & 0xFFU) == 0)
            want_refused = 6; // a mask that checks no bit
        want_req.op = op_verify;
        want_req.reg = operand[0];
        want_req.value = operand[1];
        want_req.mask = operand[2];
    } else if (strcmp(keyword, "-fe_reg_dump") == 0 || strcmp(keyword, "-fe_reg_save") == 0) {
        want_refused = ac < 5 ? ac : reference_operands(av, ac >= 6 ? 2 : 1, operand);
        uint32_t first = operand[0];
        uint32_t last = operand[1];
        if (ac < 6)
            last = first > 0xFFFFFFFFU - 255U ? 0xFFFFFFFFU : first + 255U;
        if (want_refused == 0 && last < first) {
            want = command_dump_backwards;
        } else if (want_refused == 0 && static_cast<uint64_t>(last) - first + 1 > 65536U) {
            want = command_dump_too_long;
        } else {
            want_req.op = strcmp(keyword, "-fe_reg_save") == 0 ? op_save : op_dump;
            want_req.first = first;
            want_req.last = last;
        }
    } else if (strcmp(keyword, "-fe_reg_modify") == 0) {
        want_refused = ac < 7 ? ac : reference_operands(av, 3, operand);
        want_req.op = op_modify;
        want_req.reg = operand[0];
        want_req.value = operand[1];
        want_req.mask = operand[2];
    } else if (strcmp(keyword, "-fe_reg_wait") == 0) {
        operand[2] = 0xFF;
        uint32_t ms[2] = {0, 10};
        want_refused = ac < 8 ? ac : reference_operands(av, 3, operand);
        if (want_refused == 0)
            want_refused = reference_durations(av, 7, ac >= 9 ? 2 : 1, ms);
        // cppcheck-suppress knownConditionTrueFalse ; reference_operands wrote the mask
        if (want_refused == 0 && (operand[2] & 0xFFU) == 0)
            want_refused = 6; // a mask that checks no bit
        want_req.op = op_wait;
        want_req.reg = operand[0];
        want_req.value = operand[1];
        want_req.mask = operand[2];
        want_req.duration = ms[0];
        want_req.interval = ms[1];
    } else if (strcmp(keyword, "-fe_reg_watch") == 0) {
        uint32_t ms[2] = {0, 100};
        want_refused = ac < 7 ? ac : reference_operands(av, 2, operand);
        if (want_refused == 0)
            want_refused = reference_durations(av, 6, ac >= 8 ? 2 : 1, ms);
        if (want_refused == 0 && operand[1] < operand[0]) {
            want = command_dump_backwards;
        } else if (want_refused == 0 &&
                   static_cast<uint64_t>(operand[1]) - operand[0] + 1 > 65536U) {
            want = command_dump_too_long;
        } else {
            want_req.op = op_watch;
            want_req.first = operand[0];
            want_req.last = operand[1];
            want_req.duration = ms[0];
            want_req.interval = ms[1];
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
        refusal.argument != want_refused)
        fail("refusal names another argument than its references say", keyword);
    if (result != command_request) {
        if (!same_request(req, untouched))
            fail("refused command line changed the request", nullptr);
        return 0;
    }
    if (req.span != want_req.span || req.chan != want_req.chan)
        fail("span or channel differs from strtoll", argv[1]);
    if (!same_request(req, want_req))
        fail("request differs from its references", keyword);
    return 0;
}
