// What the command line asked for, the open channel, and the register
// operations on it.
#ifndef FE_REG_H
#define FE_REG_H

#include <cstdint>

// The operations.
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
    op_watch
};

// One operation is asked for. Read and write keep the flags and fields they
// were first given; every operation names itself in op, and has its
// operands in the fields that its comment names.
struct fe_reg_req {
    int32_t do_read;
    uint32_t read_reg;
    int32_t do_write;
    uint32_t write_reg;
    uint32_t write_value; // echoed whole; only the low 8 bits are written
    int32_t op;
    uint32_t first; // dump, save, watch: at least first, at most 65,535 above it
    uint32_t last;
    uint32_t reg;     // modify, verify, wait
    uint32_t value;   // modify, verify, wait: only the low 8 bits count
    uint32_t mask;    // modify, verify, wait: only the low 8 bits count
    const char *file; // compare, load, decode: a path, or "-" for standard input
    int32_t span;     // the channel opened, as given to the open
    int32_t chan;
    uint32_t duration; // wait: the timeout; watch: how long (0: until interrupted); in ms
    uint32_t interval; // wait, watch: between reads, in ms
};

extern fe_reg_req fe_reg_request;
extern int32_t chan_fd;

// The exit statuses of a run.
enum {
    exit_done = 0,
    exit_failed = 1,  // the card refused an access, or output was lost
    exit_refused = 2, // the command line or a register set was refused
    exit_differs = 3  // the card answered, but not as expected
};

// Performs the requested operation on chan_fd and prints its result.
// Returns the run's exit status: exit_done, exit_failed or exit_differs.
int fe_reg_access();

// Each operation below returns the run's exit status, having reported on
// standard error an access that failed; once output is lost it makes no
// further access, and returns exit_failed.

// Reads reg into *data and prints the read line.
int fe_reg_read(uint32_t reg, uint8_t *data);

// Echoes reg and value, flushes the echo, then writes value's low byte.
int fe_reg_write(uint32_t reg, uint32_t value);

// Reads registers first to last, in ascending order, into a table.
int fe_reg_dump(uint32_t first, uint32_t last);

// Reads reg, then writes back its bits outside mask and value's inside it.
int fe_reg_modify(uint32_t reg, uint32_t value, uint32_t mask);

// Reads registers first to last, in ascending order, as a register set.
int fe_reg_save(int32_t span, int32_t chan, uint32_t first, uint32_t last);

// Writes each register of the set read from file, in the file's order (a
// line with a mask as a modify), stopping at the first access that fails.
int fe_reg_load(const char *file);

// Reads each register of the set read from file and prints those that
// differ from it in the bits that count (the line's mask, less what the
// map calls volatile); skips what the map says a read would disturb.
int fe_reg_compare();

// Reads reg and checks the bits that mask sets against value's.
int fe_reg_verify(uint32_t reg, uint32_t value, uint32_t mask);

// Prints each register line of the set read from file as save would,
// decoded by the map; touches no card.
void fe_reg_decode();

// Reads reg at once, then every interval ms until the bits that mask sets
// are value's or timeout ms have passed (or the user interrupts); prints
// the last read.
int fe_reg_wait(uint32_t reg, uint32_t value, uint32_t mask, uint32_t timeout, uint32_t interval);

// Reads first to last, prints them as a dump does, then again every
// interval ms for duration ms (0: until interrupted), printing each change
// as it is seen, and a summary.
int fe_reg_watch(uint32_t first, uint32_t last, uint32_t duration, uint32_t interval);

// The read line of a byte read, and its fields with a map.
void print_read(uint32_t reg, uint8_t data);

// The line that reports a failed velkaro_fe_reg_read.
void report_read_failure(int32_t status);

#endif
