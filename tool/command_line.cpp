#include "command_line.h"

#include <cstdio>
#include <cstring>

#include "numbers.h"

// The operations, with the operands each takes: the first `needed` of them
// required; hexadecimal numbers, or a file for those that read one.
struct operation {
    const char *keyword;
    int op;
    int needed;
    int most;
    int takes_file;
    const char *operands[3];
};

const operation operations[] = {
    {"-fe_reg_read", op_read, 1, 1, 0, {"register"}},
    {"-fe_reg_write", op_write, 2, 2, 0, {"register", "value"}},
    {"-fe_reg_dump", op_dump, 1, 2, 0, {"first register", "last register"}},
    {"-fe_reg_modify", op_modify, 3, 3, 0, {"register", "value", "mask"}},
    {"-fe_reg_save", op_save, 1, 2, 0, {"first register", "last register"}},
    {"-fe_reg_compare", op_compare, 1, 1, 1, {"file"}},
    {"-fe_reg_load", op_load, 1, 1, 1, {"file"}},
    {"-fe_reg_verify", op_verify, 2, 3, 0, {"register", "value", "mask"}},
};

const int first_operand = 4;

static int is_help(const char *arg)
{
    return strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "/?") == 0;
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
                  const char *why = nullptr)
{
    *refusal = command_refusal{argument, expected, why};
    return command_not_understood;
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

int read_command_line(int argc, const char *const *argv, fe_reg_req *request,
                      command_refusal *refusal)
{
    if (argc >= 2 && is_help(argv[1]))
        return command_help;
    if (argc >= 2 && strcmp(argv[1], "--version") == 0)
        return command_version;
    if (argc < 4) {
        const char *const missing[] = {"span", "span", "channel", "operation"};
        *refusal = command_refusal{argc, missing[argc < 0 ? 0 : argc], nullptr};
        return command_too_short;
    }

    // Every number is checked, in the order given, before the range it
    // makes is judged: a typing mistake is reported as one.
    fe_reg_req req{};
    if (!decimal_number(argv[1], &req.span))
        return refuse(refusal, 1, "span");
    if (!decimal_number(argv[2], &req.chan))
        return refuse(refusal, 2, "channel");
    const operation *o = find_operation(argv[3]);
    if (o == nullptr)
        return refuse(refusal, 3, "operation");
    int given = argc - first_operand < o->most ? argc - first_operand : o->most;
    if (given < o->needed)
        return refuse(refusal, argc, o->operands[given]);
    // An operand without a single digit is refused rather than read as 0:
    // register 0 may be a live or clear-on-read register.
    uint32_t operand[3] = {0, 0, 0xFF};
    for (int i = 0; i < given && !o->takes_file; i++) {
        if (!hex_number(argv[first_operand + i], &operand[i]))
            return refuse(refusal, first_operand + i, o->operands[i]);
    }
    // A check of no bit at all would always pass.
    if (o->op == op_verify && (operand[2] & 0xFFU) == 0)
        return refuse(refusal, first_operand + 2, "mask", "checks no bit of the byte");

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
    case op_save: {
        int result = register_range(operand, given, &req);
        if (result != command_request)
            return result;
        break;
    }
    case op_compare:
    case op_load:
        req.file = argv[first_operand];
        break;
    default: // modify, verify (whose mask is FF when not given)
        req.reg = operand[0];
        req.value = operand[1];
        req.mask = operand[2];
        break;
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
    fputs("feregtool: ", stderr);
    if (refusal.argument >= argc) {
        if (argc > 3)
            fprintf(stderr, "%s: ", argv[3]);
        fprintf(stderr, "missing %s", refusal.expected);
    } else if (refusal.argument == 3) {
        print_quoted(argv[3]);
        fputs(" is not an operation", stderr);
    } else {
        fprintf(stderr, "%s ", refusal.expected);
        print_quoted(argv[refusal.argument]);
        if (refusal.why != nullptr)
            fprintf(stderr, " %s", refusal.why);
        else
            fprintf(stderr, " is not a %s number",
                    refusal.argument <= 2 ? "decimal" : "hexadecimal");
    }
    fputs("; see feregtool --help\n", stderr);
}
