// What a command line reads as, as the tests name it: a command, with a
// range refused told apart by its kind.
#ifndef COMMAND_OUTCOME_H
#define COMMAND_OUTCOME_H

#include "command_line.h"

enum {
    command_request,
    command_too_short,
    command_not_understood,
    command_help,
    command_version,
    command_dump_backwards,
    command_dump_too_long,
    command_decode,
    command_reset_set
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
    case command::reset_set:
        return command_reset_set;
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

#endif
