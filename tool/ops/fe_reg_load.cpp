#include <cstdio>

#include "card.h"
#include "fe_reg.h"
#include "map_rules.h"
#include "output.h"
#include "progress.h"
#include "register_set.h"
#include "report.h"
#include "say.h"
#include "text_lines.h"

// A line with a mask changes only its bits, as a modify does; a set
// restores configuration, never latches: write-1-to-clear bits go as 0.
static int load_line(const performing &with, const register_entry &e)
{
    if (e.mask == 0xFF)
        return fe_reg_write(with, e.reg, loaded_byte(with.map, e.reg, 0, e.value, e.mask));
    uint8_t old = 0;
    int read = fe_reg_read(with, e.reg, &old);
    if (read != exit_done)
        return read;
    return fe_reg_write(with, e.reg, loaded_byte(with.map, e.reg, old, e.value, e.mask));
}

int perform_load(const step &s, const performing &with)
{
    const register_set &set = s.set;
    uint32_t written = 0;
    uint32_t skipped = 0;
    for (uint32_t i = 0; i < set.count; i++) {
        progress_registers(i);
        const register_entry &e = set.entries[i];
        if (set.saved && load_skips(with.map, e.reg)) {
            skipped++;
            continue;
        }
        int status = load_line(with, e);
        if (status == exit_done) {
            written++;
            continue;
        }
        // Output that was lost has stopped the load: nobody would see
        // where. An interruption is said by the run, which it stops.
        if (status == exit_failed && !output_lost()) {
            say_begins();
            fputs("Error, load stopped at ", stderr);
            text_print_path(s.file);
            fprintf(stderr, ":%lu, %lu of %lu registers written\n",
                    static_cast<unsigned long>(e.line), static_cast<unsigned long>(written),
                    static_cast<unsigned long>(set.count));
        }
        return status;
    }
    with.report.loaded(set.count, written, skipped);
    return exit_done;
}
