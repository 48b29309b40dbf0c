// What the command line asked for, the open channel, and the register
// operations on it.
#ifndef FE_REG_H
#define FE_REG_H

#include <cstdint>
#include <vector>

#include "step.h"

// What a command line of a read or a write alone asked for, in the flags
// and fields it was first given; the channel and every step of any run
// are the run's.
struct fe_reg_req {
    int32_t do_read;
    uint32_t read_reg;
    int32_t do_write;
    uint32_t write_reg;
    uint32_t write_value; // echoed whole; only the low 8 bits are written
};

extern fe_reg_req fe_reg_request;
extern int32_t chan_fd;

struct register_map;
struct channel_sweep;
class report_format;

// What a step is performed with besides its operands, handed down to it
// and to what it calls: the run it is a step of, the run's map (nullptr
// without one), the format its results are reported in, the channel that
// chan_fd has open, and, for a step that compares channels, what it read
// of each channel so far (nullptr for any other).
struct performing {
    const run &r;
    const register_map *map;
    const report_format &report;
    channel_id channel;
    std::vector<channel_sweep> *sweeps;
};

// The exit statuses of a run.
enum {
    exit_done = 0,
    exit_failed = 1,  // the card refused an access, or output was lost
    exit_refused = 2, // the command line or a file it names was refused
    exit_differs = 3  // the card answered, but not as expected
};

// Hands fe_reg_access what it performs, which it is called without:
// with lives until the run ends.
void fe_reg_hand_over(const performing &with);

// Performs the steps of the run handed over on chan_fd, in their order,
// each printing its result, and stops at the first that does not end with
// exit_done, or at an interruption. Returns the run's exit status.
int fe_reg_access();

// Each operation's step, performed on the open channel: its row's perform
// function. Each returns its exit status, having reported on standard
// error an access that failed; once output is lost it makes no further
// access, and returns exit_failed.
int perform_read(const step &s, const performing &with);
int perform_write(const step &s, const performing &with);
int perform_dump(const step &s, const performing &with);
int perform_modify(const step &s, const performing &with);
int perform_save(const step &s, const performing &with);
int perform_compare(const step &s, const performing &with);
int perform_load(const step &s, const performing &with);
int perform_verify(const step &s, const performing &with);
int perform_wait(const step &s, const performing &with);
int perform_watch(const step &s, const performing &with);
int perform_diff(const step &s, const performing &with);

// Once a diff has read every channel of the run (with.sweeps), reports
// the registers whose bytes differ between them; returns its status.
int channels_differ(const step &s, const performing &with);

// Before the run's first write on the open channel: reads every register
// that the run writes (r.backed_up; one that a read would clear is named,
// not read) and writes them to file as a register set, made new and on
// the disk, then reports it. Returns exit_done, or, no file made, the
// status to end the channel's run with, having said why.
int fe_reg_backup(const performing &with, const char *file);

// Reads reg into *data and prints the read line.
int fe_reg_read(const performing &with, uint32_t reg, uint8_t *data);

// Echoes reg and value, flushes the echo, then writes value's low byte.
int fe_reg_write(const performing &with, uint32_t reg, uint32_t value);

// Reads reg, then writes back its bits outside mask and value's inside it.
int fe_reg_modify(const performing &with, uint32_t reg, uint32_t value, uint32_t mask);

#endif
