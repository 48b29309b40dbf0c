#include "report.h"

#include <cstdlib>
#include <cstring>

#include "json.h"
#include "progress.h"
#include "stream.h"

// A terminal that can keep a table in place: one that understands the
// cursor's moves (not TERM=dumb; on Windows, a console in its
// virtual-terminal mode).
static int keeps_a_table()
{
    const char *term = getenv("TERM");
    if (term != nullptr && strcmp(term, "dumb") == 0)
        return 0;
    return stream_is_terminal(1) && stream_can_redraw(1);
}

std::unique_ptr<report_format> report_choose(int json, int watch, const register_map *map,
                                             const run &r)
{
    progress_allow(!json);
    if (json)
        return report_json(map, r);
    if (watch && keeps_a_table())
        return report_live(map, r);
    return report_text(map, r);
}

void report_step(uint32_t step)
{
    json_set_step(step);
}
