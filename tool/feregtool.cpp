// feregtool: read or write front-end registers of one channel of the card.
#include <cstdint>
#include <cstdio>

#include "arguments.h"
#include "command_line.h"
#include "disturb.h"
#include "fe_reg.h"
#include "help.h"
#include "output.h"
#include "register_map.h"
#include "register_set.h"
#include "velkaro.h"

fe_reg_req fe_reg_request;
int32_t chan_fd = -1;

#define USAGE "Usage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n"

// After the usage line, which stays as scripts have always seen it, one line
// on standard error says what was wrong.
static int refused(int argc, const char *const *argv, const command_refusal &refusal)
{
    output_flush();
    report_refusal(argc, argv, refusal);
    return output_finish(exit_refused);
}

int main(int argc, char *argv[])
{
    command_refusal refusal{};
    fe_reg_req &req = fe_reg_request;

    output_setup();
    system_arguments(&argc, &argv);

    // A map is read whole, and checked, before the command line's names.
    const char *map_file = map_option(argc, argv);
    if (map_file != nullptr && load_register_map(map_file, &fe_reg_map) != 0)
        return output_finish(exit_refused);
    given_map = map_file != nullptr ? &fe_reg_map : nullptr;

    switch (read_command_line(argc, argv, given_map, &req, &refusal)) {
    case command_request:
        break;
    case command_help:
        print_help();
        return output_finish(exit_done);
    case command_version:
        print_version();
        return output_finish(exit_done);
    case command_decode:
        if (load_register_set(req.file, &fe_reg_set) != 0)
            return output_finish(exit_refused);
        fe_reg_decode();
        return output_finish(exit_done);
    case command_dump_backwards:
        fprintf(stderr, FEREGTOOL_NAME ": %s: the last register is below the first\n",
                refusal.keyword);
        return output_finish(exit_refused);
    case command_dump_too_long:
        fprintf(stderr, FEREGTOOL_NAME ": %s: more than 65536 registers\n", refusal.keyword);
        return output_finish(exit_refused);
    case command_too_short:
        output(USAGE);
        return refused(argc, argv, refusal);
    default:
        output("\n" USAGE);
        return refused(argc, argv, refusal);
    }

    // A register set is read whole, and checked, before the card is touched;
    // so is each register the run would write.
    if ((req.op == op_compare || req.op == op_load) &&
        load_register_set(req.file, &fe_reg_set) != 0)
        return output_finish(exit_refused);
    if (refuse_by_map(req) != 0)
        return output_finish(exit_refused);

    chan_fd = __velkaro_open_api_span_chan(req.span, req.chan);
    if (chan_fd < 0) {
        output("Failed to open file descriptor\n");
        return output_finish(exit_failed);
    }

    int status = fe_reg_access();
    velkaro_close(&chan_fd);
    return output_finish(status);
}
