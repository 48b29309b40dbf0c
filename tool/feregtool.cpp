// feregtool: read or write front-end registers of one channel of the card.
#include <cstdint>
#include <cstdio>

#include "arguments.h"
#include "command_line.h"
#include "fe_reg.h"
#include "help.h"
#include "output.h"
#include "plan.h"
#include "velkaro.h"

#define USAGE "Usage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n"

// After the usage line, which stays as scripts have always seen it, one line
// on standard error says what was wrong.
static int refused(const char *const *argv, const refusal &why)
{
    output_flush();
    report_refusal(argv, why);
    return output_finish(exit_refused);
}

int main(int argc, char *argv[])
{
    output_setup();
    system_arguments(&argc, &argv);

    // The command line read and checked whole, with every file it names,
    // before the card is touched.
    refusal why{};
    register_set decoded{};
    switch (read_command(argc, argv, &decoded, &why)) {
    case command::run:
        break;
    case command::help:
        print_help();
        return output_finish(exit_done);
    case command::version:
        print_version();
        return output_finish(exit_done);
    case command::decode:
        fe_reg_decode(decoded);
        return output_finish(exit_done);
    case command::too_short:
        output(USAGE);
        return refused(argv, why);
    case command::not_understood:
        output("\n" USAGE);
        return refused(argv, why);
    case command::range:
        fputs(FEREGTOOL_NAME ": ", stderr);
        print_refusal(argv, why);
        fputc('\n', stderr);
        return output_finish(exit_refused);
    case command::refused:
        return output_finish(exit_refused);
    }

    // A dry run prints what the card would be asked, and asks nothing.
    if (fe_reg_request.dry_run) {
        print_plan(fe_reg_run);
        return output_finish(exit_done);
    }

    chan_fd = __velkaro_open_api_span_chan(fe_reg_request.span, fe_reg_request.chan);
    if (chan_fd < 0) {
        output("Failed to open file descriptor\n");
        return output_finish(exit_failed);
    }

    int status = fe_reg_access();
    velkaro_close(&chan_fd);
    return output_finish(status);
}
