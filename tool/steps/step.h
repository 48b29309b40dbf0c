// A run is a list of steps: each one operation with its operands, read from
// the command line or from a line of a sequence file, checked whole before
// the card, and performed one after another within one open of the channel.
#ifndef STEP_H
#define STEP_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "register_set.h"

// The operations. Each is one row of the table in operations.cpp; a switch
// over them has no default, so that the compiler names a forgotten one.
enum class operation : uint8_t {
    read,
    write,
    dump,
    modify,
    save,
    compare,
    load,
    verify,
    wait,
    watch,
    diff,
    run
};

// How many operations there are: run is the last.
const size_t operation_count = static_cast<size_t>(operation::run) + 1;

// One step: its operation and the operands it reads, in their own fields.
struct step {
    operation op;
    uint32_t line;     // in its sequence file, from 1; 0 on the command line
    uint32_t reg;      // a register; the first of a range (dump, save, watch)
    uint32_t last;     // the last of a range
    uint32_t value;    // write: echoed whole; modify, verify, wait: low 8 bits
    uint32_t mask;     // modify, verify, wait: low 8 bits
    uint32_t duration; // wait: its timeout; watch: how long, 0 until interrupted; ms
    uint32_t interval; // wait, watch: between reads, ms
    const char *file;  // compare, load: a set; run: a sequence; "-" standard input
    register_set set;  // compare, load: the set that file holds, read before the card
};

// The most registers of one range (dump, save, watch).
const uint32_t range_max = 65536;

// The most steps of one run.
const uint32_t run_steps_max = 65536;

// A channel of the card, as given to the open.
struct channel_id {
    int32_t span;
    int32_t chan;
};

// The most span and channel pairs of one run.
const uint32_t channels_max = 1024;

// The run: its channels, each span and channel pair in the order they are
// opened (spans outer, channels inner), and the steps performed on each in
// the order they are performed.
struct run {
    channel_id channel; // the first pair
    std::vector<channel_id> channels;
    const char *sequence; // the sequence file of -fe_reg_run, or nullptr
    int dry_run;          // plan the steps; touch no card
    std::vector<step> steps;
    // With --backup: each channel's backup file, in the channels' order,
    // and the registers that the run writes, ascending, each once; empty
    // without a backup.
    std::vector<std::string> backups;
    std::vector<uint32_t> backed_up;
};

inline uint32_t step_count(const run &r)
{
    return static_cast<uint32_t>(r.steps.size());
}

#endif
