// What a command line was read into, as one record that tests compare field
// by field: the request (the channel, and a read's or a write's own fields)
// and its step, each operand where the operation keeps it.
#ifndef SAME_REQUEST_H
#define SAME_REQUEST_H

#include "command_line.h"

// The operations, as the records name them.
enum {
    op_none,
    op_read,
    op_write,
    op_dump,
    op_modify,
    op_save,
    op_compare,
    op_load,
    op_verify,
    op_decode,
    op_wait,
    op_watch,
    op_run
};

struct request_view {
    int32_t do_read;
    uint32_t read_reg;
    int32_t do_write;
    uint32_t write_reg;
    uint32_t write_value;
    int32_t op;
    uint32_t first; // dump, save, watch
    uint32_t last;
    uint32_t reg;   // modify, verify, wait
    uint32_t value; // modify, verify, wait
    uint32_t mask;
    const char *file; // compare, load, run
    int32_t span;
    int32_t chan;
    uint32_t duration; // wait: the timeout; watch: how long
    uint32_t interval;
};

inline int32_t op_of(operation op)
{
    switch (op) {
    case operation::read:
        return op_read;
    case operation::write:
        return op_write;
    case operation::dump:
        return op_dump;
    case operation::modify:
        return op_modify;
    case operation::save:
        return op_save;
    case operation::compare:
        return op_compare;
    case operation::load:
        return op_load;
    case operation::verify:
        return op_verify;
    case operation::wait:
        return op_wait;
    case operation::watch:
        return op_watch;
    case operation::run:
        return op_run;
    }
    return op_none;
}

inline request_view view_of(const fe_reg_req &r, const channel_id &channel, const step &s)
{
    request_view v{};
    v.do_read = r.do_read;
    v.read_reg = r.read_reg;
    v.do_write = r.do_write;
    v.write_reg = r.write_reg;
    v.write_value = r.write_value;
    v.op = op_of(s.op);
    v.span = channel.span;
    v.chan = channel.chan;
    v.file = s.file;
    switch (s.op) {
    case operation::dump:
    case operation::save:
    case operation::watch:
        v.first = s.reg;
        v.last = s.last;
        break;
    case operation::modify:
    case operation::verify:
    case operation::wait:
        v.reg = s.reg;
        v.value = s.value;
        v.mask = s.mask;
        break;
    case operation::read:
    case operation::write:
    case operation::compare:
    case operation::load:
    case operation::run:
        break;
    }
    if (s.op == operation::wait || s.op == operation::watch) {
        v.duration = s.duration;
        v.interval = s.interval;
    }
    return v;
}

// What a command line reads as, a range refused told apart by its kind.
enum {
    command_request,
    command_too_short,
    command_not_understood,
    command_help,
    command_version,
    command_dump_backwards,
    command_dump_too_long,
    command_decode
};

inline int code_of(command c, const refusal &why)
{
    switch (c) {
    case command::run:
        return command_request;
    case command::help:
        return command_help;
    case command::version:
        return command_version;
    case command::decode:
        return command_decode;
    case command::too_short:
        return command_too_short;
    case command::not_understood:
        return command_not_understood;
    case command::range:
        return why.kind == refusal_kind::range_backwards ? command_dump_backwards
                                                         : command_dump_too_long;
    case command::refused:
        break;
    }
    return -1;
}

// Whether two records ask for the same; a record holds a pointer, and the
// padding beside it is not compared.
inline bool same_request(const request_view &a, const request_view &b)
{
    return a.do_read == b.do_read && a.read_reg == b.read_reg && a.do_write == b.do_write &&
           a.write_reg == b.write_reg && a.write_value == b.write_value && a.op == b.op &&
           a.first == b.first && a.last == b.last && a.reg == b.reg && a.value == b.value &&
           a.mask == b.mask && a.file == b.file && a.span == b.span && a.chan == b.chan &&
           a.duration == b.duration && a.interval == b.interval;
}

#endif
