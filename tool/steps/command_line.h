// Reading the command line: the tool's options, span and channel, and the
// step that the rest of it names; and, before the card, the map, the
// sequence and every set that it names, each read whole and checked.
#ifndef COMMAND_LINE_H
#define COMMAND_LINE_H

#include <cstdint>
#include <vector>

#include "fe_reg.h"
#include "refusal.h"
#include "register_map.h"

// What a command line is.
enum class command : uint8_t {
    run,            // fe_reg_request and the run are filled in
    help,           // --help, -h or /? where the span would be
    version,        // --version there
    decode,         // --map MAP --decode FILE
    reset_set,      // --map MAP --reset-set
    too_short,      // fewer than three arguments after the options: *why says
    not_understood, // *why says which argument, and why
    range,          // a range refused: *why names its operation
    refused         // a file, the map or what the map forbids: said already
};

// What a command line is read into besides fe_reg_request: the map that
// --map names (given: &map once it is read, nullptr without one), and the
// run.
struct command_read {
    register_map map;
    const register_map *given;
    run r;
};

// The options before the span, in any order.
struct options {
    const char *map;    // --map MAP or --map=MAP, or nullptr
    const char *backup; // --backup FILE or --backup=FILE, or nullptr
    int dry_run;        // --dry-run
    int json;           // --json
    int span;           // where the span goes in argv: the first word after them
};

// Reads the options that argv begins with into *o. Returns the index of
// the first argument after them, or -1 with *why.
int read_options(int argc, const char *const *argv, options *o, refusal *why);

// Reads argv from from (after the options) without reading any file:
// --help, --version, --decode FILE (with map), or span, channel and a step
// (map, when not nullptr, gives names). *request, *channel and *s are
// written only for command::run, *s for command::decode (whose file is
// *s's); *why only when
// the command line is refused, its word indexing argv. *ignored, when not
// nullptr, is the first word of argv that the command ignores (after the
// operands, the help, the version or --decode FILE), argc for none. span
// and chan may each be a list; *channel is then the first pair, and
// *channels, when not nullptr, every pair, spans outer, channels inner.
command read_command_line(int argc, const char *const *argv, int from, const register_map *map,
                          fe_reg_req *request, channel_id *channel, step *s, refusal *why,
                          int *ignored = nullptr, std::vector<channel_id> *channels = nullptr);

// Reads argv as read_command does, but for the files that its step names:
// the options into *o, the map they name into into (said on standard
// error when it is refused: command::refused), and the rest, the channel
// into into->r, fe_reg_request and *first
// for command::run, *ignored as read_command_line gives it. o->json says
// the format of what follows: --json's when the options ask for it; for a
// command line refused, whether --json is among the words before the span
// (from the first, each that begins with -- and each --map's file, up to
// the first other word), even where a refused option kept it from being
// read.
command read_command_words(int argc, const char *const *argv, command_read *into, options *o,
                           step *first, refusal *why, int *ignored = nullptr);

// How what follows is to be reported: in JSON, and whether a run watches
// (a watch at a terminal keeps its table on the screen).
struct output_choice {
    int json;
    int watch;
};

// Reads the whole command line as a run does, before the card: its options,
// the map, span, channel and the step, the sequence of -fe_reg_run, and
// every set that a step names, each checked, with what the map forbids.
// *choice says how to report what follows, whatever the command line is.
// For command::run, fe_reg_request and into are filled in; for
// command::decode, *decoded holds the set. What is wrong with a file is
// said on standard error (command::refused); a command line refused is
// left to the caller to report, from *why. A command line accepted says
// on standard error, once, the words it ignores and what a step does that
// its words may not have meant (a write's value wider than a byte).
command read_command(int argc, const char *const *argv, command_read *into, register_set *decoded,
                     refusal *why, output_choice *choice);

// Says on standard error, in one line, what a refused command line got
// wrong, and where to read how it goes.
void report_refusal(const char *const *argv, const refusal &why);

#endif
