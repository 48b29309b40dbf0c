#include "command_line.h"

#include <cstdio>
#include <cstring>

#include "numbers.h"
#include "text_lines.h"

// The operations, with the operands each takes: the first `needed` of them
// required, each of a kind: a register (which a map may name), a
// hexadecimal number, a duration, or a file.
struct operation {
    const char *keyword;
    int op;
    int needed;
    int most;
    const char *kinds; // r register, n number, d duration, f file
    const char *operands[5];
};

const operation operations[] = {
    {"-fe_reg_read", op_read, 1, 1, "r", {"register"}},
    {"-fe_reg_write", op_write, 2, 2, "rn", {"register", "value"}},
    {"-fe_reg_dump", op_dump, 1, 2, "rr", {"first register", "last register"}},
    {"-fe_reg_modify", op_modify, 3, 3, "rnn", {"register", "value", "mask"}},
    {"-fe_reg_save", op_save, 1, 2, "rr", {"first register", "last register"}},
    {"-fe_reg_compare", op_compare, 1, 1, "f", {"file"}},
    {"-fe_reg_load", op_load, 1, 1, "f", {"file"}},
    {"-fe_reg_verify", op_verify, 2, 3, "rnn", {"register", "value", "mask"}},
    {"-fe_reg_wait", op_wait, 4, 5, "rnndd", {"register", "value", "mask", "timeout", "interval"}},
    {"-fe_reg_watch",
     op_watch,
     3,
     4,
     "rrdd",
     {"first register", "last register", "duration", "interval"}},
};

// Where the operation's operands begin, after span, channel and keyword.
const int first_operand = 4;

static int is_help(const char *arg)
{
    return strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "/?") == 0;
}

// The tool's options, which go before the span: after it, where the rest
// of a command line is ignored, one would be ignored with what it asks for
// (a map's protections, for one).
static int is_option(const char *arg)
{
    static const char *const options[] = {"--map", "--decode", "--help", "--version"};
    for (const char *option : options) {
        if (strcmp(arg, option) == 0)
            return 1;
    }
    return strncmp(arg, "--map=", 6) == 0;
}

// The first of argv[from] to argv[argc - 1] that is one of the tool's
// options, or 0.
static int misplaced_option(int argc, const char *const *argv, int from)
{
    for (int i = from; i < argc; i++) {
        if (is_option(argv[i]))
            return i;
    }
    return 0;
}

static const operation *find_operation(const char *keyword)
{
    for (const operation &o : operations) {
        if (strcmp(keyword, o.keyword) == 0)
            return &o;
    }
    return nullptr;
}

static int refuse(command_refusal *refusal, int argument, const char *expected,
                  const char *why = nullptr, const char *map = nullptr)
{
    *refusal = command_refusal{argument, expected, why, map, nullptr, 0};
    return command_not_understood;
}

// How many arguments --map takes before the span: 0, 1 (--map=FILE) or 2;
// -1 when it has no file.
static int map_arguments(int argc, const char *const *argv)
{
    if (argc >= 2 && strncmp(argv[1], "--map=", 6) == 0)
        return argv[1][6] != '\0' ? 1 : -1;
    if (argc >= 2 && strcmp(argv[1], "--map") == 0)
        return argc >= 3 ? 2 : -1;
    return 0;
}

const char *map_option(int argc, const char *const *argv)
{
    switch (map_arguments(argc, argv)) {
    case 1:
        return argv[1] + 6;
    case 2:
        return argv[2];
    default:
        return nullptr;
    }
}

// A register: a hexadecimal number, or a name of the map, in any case.
static int register_number(const char *word, size_t length, const register_map *map, uint32_t *reg)
{
    if (word[length] == '\0' && hex_number(word, reg))
        return 1;
    const map_register *r = map != nullptr ? map_register_named(*map, word, length) : nullptr;
    if (r == nullptr)
        return 0;
    *reg = r->reg;
    return 1;
}

// REG.FIELD, with the map: the register, and the field's bits as the mask.
// Returns the field, or nullptr having refused the argument.
static const map_field *field_operand(const char *word, const register_map &map, int argument,
                                      uint32_t *reg, command_refusal *refusal)
{
    const char *dot = strrchr(word, '.');
    auto length = static_cast<size_t>(dot - word);
    const map_register *r = nullptr;
    uint32_t number = 0;
    if (length > 0 && length < 32) {
        char name[32];
        memcpy(name, word, length);
        name[length] = '\0';
        if (register_number(name, length, &map, &number))
            r = map_register_at(map, number);
    }
    if (r == nullptr) {
        refuse(refusal, argument, "register", "is neither a hexadecimal number nor a register of",
               map.file);
        return nullptr;
    }
    const map_field *f = map_field_named(*r, dot + 1, strlen(dot + 1));
    if (f == nullptr) {
        refuse(refusal, argument, "field", "is not a field of its register in", map.file);
        return nullptr;
    }
    *reg = r->reg;
    return f;
}

// A field's value: a number that fits the field, or one of its value
// names; returns it shifted into place, or -1.
static int32_t field_value(const char *word, const map_field &f, const register_map &map)
{
    uint32_t value = 0;
    uint32_t largest = map_field_mask(f) >> f.low;
    if ((hex_number(word, &value) && value <= largest) ||
        map_value_named(map, f, word, strlen(word), &value))
        return static_cast<int32_t>(value << f.low);
    return -1;
}

// A range of registers: first, and last when given, else 256 registers on
// from first, stopping at the last register there is.
static int register_range(const uint32_t *operand, int given, fe_reg_req *req)
{
    uint64_t last = given >= 2 ? operand[1] : static_cast<uint64_t>(operand[0]) + dump_default - 1;
    if (last > 0xFFFFFFFFU)
        last = 0xFFFFFFFFU;
    if (last < operand[0])
        return command_dump_backwards;
    if (last - operand[0] >= dump_max)
        return command_dump_too_long;
    req->first = operand[0];
    req->last = static_cast<uint32_t>(last);
    return command_request;
}

int read_command_line(int argc, const char *const *argv, const register_map *map,
                      fe_reg_req *request, command_refusal *refusal)
{
    // --map FILE comes before the span; the rest is read from the span on
    // as without it, and refusals name arguments where they stand.
    int base = map_arguments(argc, argv);
    if (base < 0) {
        *refusal = command_refusal{argc, "file", nullptr, nullptr, "--map", 0};
        return command_too_short;
    }
    const char *const *arg = argv + base;
    int n = argc - base;
    if (n >= 2 && is_help(arg[1]))
        return command_help;
    if (n >= 2 && strcmp(arg[1], "--version") == 0)
        return command_version;
    if (n >= 2 && strcmp(arg[1], "--decode") == 0) {
        if (map == nullptr || n < 3) {
            *refusal = command_refusal{argc,       map == nullptr ? "--map MAP before it" : "set",
                                       nullptr,    nullptr,
                                       "--decode", 0};
            return n < 4 ? command_too_short : command_not_understood;
        }
        int option = misplaced_option(argc, argv, base + 3);
        if (option != 0)
            return refuse(refusal, option, "option");
        *request = fe_reg_req{};
        request->op = op_decode;
        request->file = arg[2];
        return command_decode;
    }
    if (n < 4) {
        const char *const missing[] = {"span", "span", "channel", "operation"};
        *refusal = command_refusal{argc, missing[n < 0 ? 0 : n], nullptr, nullptr, nullptr, 0};
        return command_too_short;
    }

    // Every number is checked, in the order given, before the range it
    // makes is judged: a typing mistake is reported as one.
    fe_reg_req req{};
    if (!decimal_number(arg[1], &req.span)) {
        refuse(refusal, base + 1, "span");
        refusal->decimal = 1;
        return command_not_understood;
    }
    int option = misplaced_option(argc, argv, base + 2);
    if (option != 0)
        return refuse(refusal, option, "option");
    if (!decimal_number(arg[2], &req.chan)) {
        refuse(refusal, base + 2, "channel");
        refusal->decimal = 1;
        return command_not_understood;
    }
    const operation *o = find_operation(arg[3]);
    if (o == nullptr)
        return refuse(refusal, base + 3, "operation");
    // With a map, REG.FIELD stands for a register and a mask, and the value
    // that follows is the field's: the operands go on after the mask.
    const char *first = n > first_operand ? arg[first_operand] : "";
    int by_field = map != nullptr && strlen(o->kinds) > 2 && o->kinds[2] == 'n' &&
                   strchr(first, '.') != nullptr;
    // The field takes the register's and the mask's places: a required mask
    // is given by it, a value never is.
    int needed = o->needed - (by_field && o->needed > 2);
    int most = o->most - by_field;
    int given = n - first_operand < most ? n - first_operand : most;
    if (given < needed) {
        refuse(refusal, argc, o->operands[given + (by_field && given >= 2)]);
        refusal->keyword = arg[3];
        return command_not_understood;
    }
    // A field's mask would disagree with a mask given after it.
    if (by_field && o->most == 3 && n - first_operand > 2)
        return refuse(refusal, base + first_operand + 2, "mask",
                      "cannot follow a field, whose bits are the mask");
    // An operand without a single digit is refused rather than read as 0:
    // register 0 may be a live or clear-on-read register.
    // Unless given: a mask of FF; a watch's interval 100ms, a wait's 10ms.
    uint32_t operand[5] = {0, 0, 0xFF, 100, 10};
    for (int i = 0; i < given; i++) {
        int k = by_field && i >= 2 ? i + 1 : i; // the operand's place in the table
        const char *word = arg[first_operand + i];
        int at = base + first_operand + i;
        if (by_field && i == 0) {
            const map_field *f = field_operand(word, *map, at, &operand[0], refusal);
            if (f == nullptr)
                return command_not_understood;
            int32_t value = field_value(arg[first_operand + 1], *f, *map);
            if (value < 0)
                return refuse(refusal, at + 1, "value",
                              "is neither a number that fits the field nor one of its values in",
                              map->file);
            operand[1] = static_cast<uint32_t>(value);
            operand[2] = map_field_mask(*f);
            i = 1;
            continue;
        }
        switch (o->kinds[k]) {
        case 'r':
            if (map != nullptr && !register_number(word, strlen(word), map, &operand[k]))
                return refuse(refusal, at, o->operands[k],
                              "is neither a hexadecimal number nor a register of", map->file);
            if (map == nullptr && !hex_number(word, &operand[k]))
                return refuse(refusal, at, o->operands[k]);
            break;
        case 'n':
            if (!hex_number(word, &operand[k]))
                return refuse(refusal, at, o->operands[k]);
            break;
        case 'd': {
            int got = duration_ms(word, &operand[k]);
            if (got == 0)
                return refuse(refusal, at, o->operands[k],
                              "is not a duration (digits, then ms or s: 250ms, 5s)");
            if (got < 0)
                return refuse(refusal, at, o->operands[k], "is more than 24 hours");
            if (strcmp(o->operands[k], "interval") == 0 && operand[k] == 0)
                return refuse(refusal, at, o->operands[k], "is less than 1ms");
            break;
        }
        default:
            break;
        }
    }
    // A check of no bit at all would always pass.
    if ((o->op == op_verify || o->op == op_wait) && (operand[2] & 0xFFU) == 0)
        return refuse(refusal, base + first_operand + 2 - by_field, "mask",
                      "checks no bit of the byte");

    req.op = o->op;
    switch (o->op) {
    case op_read:
        req.do_read = 1;
        req.read_reg = operand[0];
        break;
    case op_write:
        req.do_write = 1;
        req.write_reg = operand[0];
        req.write_value = operand[1];
        break;
    case op_dump:
    case op_save:
    case op_watch: {
        int result = register_range(operand, given, &req);
        if (result != command_request) {
            *refusal = command_refusal{base + 3, o->keyword, nullptr, nullptr, o->keyword, 0};
            return result;
        }
        break;
    }
    case op_compare:
    case op_load:
        req.file = arg[first_operand];
        break;
    default: // modify, verify, wait (whose mask is FF when not given)
        req.reg = operand[0];
        req.value = operand[1];
        req.mask = operand[2];
        break;
    }
    if (o->op == op_wait || o->op == op_watch) {
        req.duration = operand[o->op == op_watch ? 2 : 3];
        req.interval = operand[o->op == op_watch ? 3 : 4];
    }
    *request = req;
    return command_request;
}

// An argument as given, in double quotes; bytes that a terminal could take
// for a command are shown as \xHH.
static void print_quoted(const char *arg)
{
    fputc('"', stderr);
    for (const char *p = arg; *p != '\0'; p++) {
        auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
            fprintf(stderr, "\\x%02X", static_cast<unsigned>(c));
        else
            fputc(c, stderr);
    }
    fputc('"', stderr);
}

void report_refusal(int argc, const char *const *argv, const command_refusal &refusal)
{
    fputs(FEREGTOOL_NAME ": ", stderr);
    if (refusal.argument >= argc) {
        if (refusal.keyword != nullptr)
            fprintf(stderr, "%s: ", refusal.keyword);
        fprintf(stderr, "missing %s", refusal.expected);
    } else if (strcmp(refusal.expected, "operation") == 0) {
        print_quoted(argv[refusal.argument]);
        fputs(" is not an operation", stderr);
    } else if (strcmp(refusal.expected, "option") == 0) {
        print_quoted(argv[refusal.argument]);
        fputs(" is an option, which goes before the span", stderr);
    } else {
        fprintf(stderr, "%s ", refusal.expected);
        print_quoted(argv[refusal.argument]);
        if (refusal.why != nullptr)
            fprintf(stderr, " %s", refusal.why);
        else
            fprintf(stderr, " is not a %s number", refusal.decimal ? "decimal" : "hexadecimal");
        if (refusal.map != nullptr) {
            fputc(' ', stderr);
            text_print_path(refusal.map);
        }
    }
    fputs("; see " FEREGTOOL_NAME " --help\n", stderr);
}
