#include "backups.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "new_file.h"
#include "operations.h"
#include "refusal.h"
#include "text_lines.h"

// file with each {span} and {chan} replaced by the channel's.
static std::string backup_name(const char *file, const channel_id &at)
{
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

static int refused(const char *file, const char *why)
{
    fputs(FEREGTOOL_NAME ": --backup ", stderr);
    print_quoted(file);
    fprintf(stderr, " %s\n", why);
    return -1;
}

int plan_backups(const char *file, const register_map *map, run *r)
{
    r->backed_up.clear();
    for (const step &s : r->steps) {
        const operation_row &row = operation_of(s.op);
        if (row.writes != nullptr)
            row.writes(s, map, &r->backed_up);
    }
    if (r->backed_up.empty())
        return refused(file, "has nothing to back up: the run writes no register");
    std::sort(r->backed_up.begin(), r->backed_up.end());
    r->backed_up.erase(std::unique(r->backed_up.begin(), r->backed_up.end()), r->backed_up.end());
    if (strcmp(file, "-") == 0)
        return refused(file, "is standard output; a backup is a file of its own");
    if (r->channels.size() > 1 &&
        (strstr(file, "{span}") == nullptr || strstr(file, "{chan}") == nullptr))
        return refused(file,
                       "lacks {span} and {chan}, which give each channel's backup its own file");
    r->backups.clear();
    for (const channel_id &at : r->channels)
        r->backups.push_back(backup_name(file, at));
    std::vector<std::string> sorted(r->backups);
    std::sort(sorted.begin(), sorted.end());
    auto twice = std::adjacent_find(sorted.begin(), sorted.end());
    if (twice != sorted.end())
        return refused(twice->c_str(), "is the backup of two channels");
    for (const std::string &name : r->backups) {
        if (name.empty())
            return refused(file, "names no file");
        if (new_file_taken(name.c_str()))
            return refused(name.c_str(), "is there already; a backup never writes over anything");
    }
    return 0;
}
