/*
 * Reads every register the run will write from the open channel, a line each, and writes them to a
 * backup file. Read-clear registers are named in a comment line and left unread. The file is
 * written in one call once every read has succeeded. Any interruption, lost output, failed read or
 * failed write returns a status other than exit_done, so the caller makes no write.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "card.h"
#include "escape.h"
#include "fe_reg.h"
#include "map_index.h"
#include "map_rules.h"
#include "new_file.h"
#include "output.h"
#include "progress.h"
#include "report.h"
#include "say.h"
#include "text_lines.h"

// Says on standard error why the backup was not made, and always returns exit_failed. error is an
// errno value, and strerror's text is appended only when it is non-zero, so with error 0 the
// reason in why stands alone.
static int not_made(const char *file, const char *why, int error)
{
    say_begins();
    fputs(FEREGTOOL_NAME ": backup ", stderr);
    text_print_path(file);
    fprintf(stderr, " not made: %s%s; no register was written\n", why,
            error != 0 ? strerror(error) : "");
    return exit_failed;
}

int fe_reg_backup(const performing &with, const char *file)
{
    const std::vector<uint32_t> &regs = with.r.backed_up;
    char line[text_line_max + 1];
    snprintf(line, sizeof line, "# feregtool %s backup span %ld chan %ld\n", FEREGTOOL_VERSION,
             static_cast<long>(with.channel.span), static_cast<long>(with.channel.chan));
    std::string text = line;
    // Counts only the registers actually read, so the number given to the report leaves out the
    // rclr lines.
    uint32_t count = 0;
    progress_start(0);
    progress_step_begins(0, static_cast<uint32_t>(regs.size()));
    for (size_t i = 0; i < regs.size(); i++) {
        progress_registers(static_cast<uint32_t>(i));
        uint32_t reg = regs[i];
        // What a read would clear is named, and left as it is.
        if (read_clears(with.map, reg)) {
            snprintf(line, sizeof line, "# 0x%04X %s not read: rclr\n", static_cast<unsigned>(reg),
                     map_text(*with.map, map_register_of(with.map, reg)->name));
            text += line;
            continue;
        }
        uint8_t data = 0;
        int32_t status = 0;
        int door = card_read(reg, &data, &status);
        // Interrupted, no write is made; output lost is said at the end.
        if (door != exit_done) {
            progress_end();
            if (door == exit_differs)
                not_made(file, "interrupted", 0);
            return door;
        }
        if (status != 0) {
            progress_end();
            say_read_failed(status);
            return not_made(file, "a read failed", 0);
        }
        snprintf(line, sizeof line, "0x%04X 0x%02X\n", static_cast<unsigned>(reg),
                 static_cast<unsigned>(data));
        text += line;
        count++;
    }
    progress_end();
    // This is reached only when every read succeeded, so a run cut short on the way writes no file
    // at all.
    int error = new_file_write(file, text.data(), text.size());
    if (error != 0)
        return not_made(file, "", error);
    with.report.backup(file, count);
    return exit_done;
}
