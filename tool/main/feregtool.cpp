// feregtool: read or write front-end registers of channels of the card.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "arguments.h"
#include "channels.h"
#include "clock.h"
#include "command_line.h"
#include "fe_reg.h"
#include "help.h"
#include "output.h"
#include "report.h"
#include "velkaro.h"

#define USAGE "Usage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n"

// After the usage line, which stays as scripts have always seen it, one line
// on standard error says what was wrong.
static int refused(const report_format &report, const char *const *argv, const refusal &why,
                   const char *usage)
{
    report.usage(usage);
    output_flush();
    report_refusal(argv, why);
    report.refused();
    return output_finish(exit_refused);
}

// Storage grows with the input; when the system has no more to give, the
// run ends as any failed run does: what was printed goes out, one line
// says why, and an open channel is closed.
static void out_of_memory()
{
    output_flush();
    fputs(FEREGTOOL_NAME ": out of memory\n", stderr);
    if (chan_fd >= 0)
        velkaro_close(&chan_fd);
    exit(output_finish(exit_failed));
}

int main(int argc, char *argv[])
{
    std::set_new_handler(out_of_memory);
    output_setup();
    system_arguments(&argc, &argv);

    // The command line read and checked whole, with every file it names,
    // before the card is touched.
    refusal why{};
    register_set decoded{};
    output_choice choice{};
    command_read got{};
    command c = read_command(argc, argv, &got, &decoded, &why, &choice);
    const run &r = got.r;
    std::unique_ptr<report_format> report = report_choose(choice.json, choice.watch, got.given, r);
    switch (c) {
    case command::run:
        break;
    case command::help:
        print_help();
        return output_finish(exit_done);
    case command::version:
        report->version();
        return output_finish(exit_done);
    case command::decode:
        report->decoded(decoded);
        return output_finish(exit_done);
    case command::reset_set:
        report->reset_values(*got.given);
        return output_finish(exit_done);
    case command::too_short:
        return refused(*report, argv, why, USAGE);
    case command::not_understood:
        return refused(*report, argv, why, "\n" USAGE);
    case command::range:
        output_flush();
        fputs(FEREGTOOL_NAME ": ", stderr);
        print_refusal(argv, why);
        fputc('\n', stderr);
        report->refused();
        return output_finish(exit_refused);
    case command::refused:
        report->refused();
        return output_finish(exit_refused);
    }

    // A dry run prints what the card would be asked, and asks nothing.
    if (r.dry_run) {
        plan_channels(r, got.given, *report);
        return output_finish(exit_done);
    }

    // From here on an interruption ends no run: the card's door stays shut
    // to it, and the channel is closed all the same.
    catch_interrupt();
    return output_finish(run_channels(r, got.given, *report));
}
