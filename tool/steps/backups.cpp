/*
 * Plans --backup before any card is touched. It gathers the registers the run's steps write
 * through each operation's writes hook and refuses a run with nothing to back up. It sorts and
 * deduplicates that list and expands the file pattern into one name per channel. It then checks
 * that no two names are one file and that each can still be created. It fills r->backed_up and
 * r->backups, or says why on standard error and returns -1.
 */
#include "backups.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "map_rules.h"
#include "new_file.h"
#include "operations.h"
#include "refusal.h"
#include "text_lines.h"

// file with each {span} and {chan} replaced by the channel's.
static std::string backup_name(const char *file, const channel_id &at)
{
    // Only exact "{span}" and "{chan}" are replaced, and other braces are copied. "b{span}-{chan}"
    // for span 1, channel 3 gives "b1-3". strncmp stops at the NUL, so the six-character test
    // never reads past the end.
    std::string name;
    for (const char *p = file; *p != '\0';) {
        if (strncmp(p, "{span}", 6) == 0) {
            name += std::to_string(at.span);
            p += 6;
        } else if (strncmp(p, "{chan}", 6) == 0) {
            name += std::to_string(at.chan);
            p += 6;
        } else {
            name += *p++;
        }
    }
    return name;
}

int refuse_backup(const char *file, const char *why)
{
    // It always returns -1, so callers can return its result directly.
    fputs(FEREGTOOL_NAME ": --backup ", stderr);
    print_quoted(file);
    fprintf(stderr, " %s\n", why);
    return -1;
}

int plan_backups(const char *file, const register_map *map, run *r)
{
    // It is cleared so that only this plan's registers are there, since each writes hook gets the
    // vector itself.
    r->backed_up.clear();
    for (const step &s : r->steps) {
        const operation_row &row = operation_of(s.op);
        // An operation without a writes hook adds no register.
        if (row.writes != nullptr)
            row.writes(s, map, &r->backed_up);
    }
    if (r->backed_up.empty())
        return refuse_backup(file, "has nothing to back up: the run writes no register");
    // A backup of nothing it could read would be a set that no load takes.
    if (std::all_of(r->backed_up.begin(), r->backed_up.end(),
                    [map](uint32_t reg) { return read_clears(map, reg); }))
        return refuse_backup(file, "has nothing to back up: every register the run writes is rclr, "
                                   "which is not read");
    // Sorting puts duplicates side by side, so unique and erase collapse them: {5,2,5} becomes
    // {2,5}.
    std::sort(r->backed_up.begin(), r->backed_up.end());
    r->backed_up.erase(std::unique(r->backed_up.begin(), r->backed_up.end()), r->backed_up.end());
    if (strcmp(file, "-") == 0)
        return refuse_backup(file, "is standard output; a backup is a file of its own");
    // One channel needs no placeholders. Several need both, or their names could coincide.
    if (r->channels.size() > 1 &&
        (strstr(file, "{span}") == nullptr || strstr(file, "{chan}") == nullptr))
        return refuse_backup(
            file, "lacks {span} and {chan}, which give each channel's backup its own file");
    r->backups.clear();
    for (const channel_id &at : r->channels)
        r->backups.push_back(backup_name(file, at));
    // Two names of one file (a/../b and b, a linked folder) are one file.
    std::vector<std::pair<std::string, const std::string *>> files(r->backups.size());
    std::transform(r->backups.begin(), r->backups.end(), files.begin(),
                   [](const std::string &name) {
                       return std::make_pair(new_file_identity(name.c_str()), &name);
                   });
    std::sort(files.begin(), files.end());
    for (size_t i = 1; i < files.size(); i++) {
        if (files[i].first == files[i - 1].first)
            return refuse_backup(files[i].second->c_str(), "is the backup of two channels");
    }
    for (const std::string &name : r->backups) {
        // An empty pattern expands to an empty name.
        if (name.empty())
            return refuse_backup(file, "names no file");
        // 0 means the file may be made. EEXIST is refused on its own terms, and any other error
        // number is given through strerror.
        int error = new_file_check(name.c_str());
        if (error == EEXIST)
            return refuse_backup(name.c_str(),
                                 "is there already; a backup never writes over anything");
        if (error != 0) {
            std::string why = std::string("cannot be made: ") + strerror(error);
            return refuse_backup(name.c_str(), why.c_str());
        }
    }
    return 0;
}
