#include "card.h"
#include "fe_reg.h"
#include "map_rules.h"
#include "report.h"
#include "say.h"
#include "sweep.h"

int perform_diff(const step &s, const performing &with)
{
    // Each channel is read into one sweep, then what a diff keeps of it to
    // the end is copied: the bytes and what became of each read, and the
    // statuses only where a read failed. A sweep a channel would leave the
    // memory of all the others in pieces.
    static sweep read;
    read.first = s.reg;
    read.last = s.last;
    int32_t first_failure = 0;
    int door = sweep_read(with.map, &read, &first_failure);
    channel_sweep kept{with.channel, 1,
                       sweep{read.first, read.last, read.empty, read.data, read.cell,
                             first_failure != 0 ? read.status : std::vector<int32_t>{}}};
    with.sweeps->push_back(std::move(kept));
    if (door != exit_done)
        return door == exit_failed ? exit_failed : card_shut(door, first_failure);
    if (first_failure == 0)
        return exit_done;
    say_read_failed(first_failure);
    return exit_failed;
}

// Whether the channels that read reg disagree on it, in the bits that a
// compare counts; a channel that did not read it makes no difference.
static int differs(const std::vector<channel_sweep> &sweeps, const register_map *map, uint32_t reg)
{
    if (compare_skips(map, reg))
        return 0;
    uint8_t bits = compared_bits(map, reg, 0xFF);
    int seen = 0;
    uint8_t first = 0;
    for (const channel_sweep &c : sweeps) {
        if (!c.opened || c.s.empty || reg > c.s.last)
            continue;
        uint32_t i = reg - c.s.first;
        if (c.s.cell[i] != cell_read)
            continue;
        uint8_t byte = c.s.data[i] & bits;
        if (seen && byte != first)
            return 1;
        seen = 1;
        first = byte;
    }
    return 0;
}

int channels_differ(const step &s, const performing &with)
{
    channel_diff d{s.reg, s.last, with.sweeps, {}};
    // 64 bits, so that the loop ends after register 0xFFFFFFFF.
    for (uint64_t reg = s.reg; reg <= s.last; reg++) {
        if (differs(*with.sweeps, with.map, static_cast<uint32_t>(reg)))
            d.differ.push_back(static_cast<uint32_t>(reg));
    }
    with.report.diff_across(d);
    return d.differ.empty() ? exit_done : exit_differs;
}
