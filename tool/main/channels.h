// The run on its channels: each span and channel pair opened in turn, the
// run's steps performed on it, and closed.
#ifndef CHANNELS_H
#define CHANNELS_H

#include "fe_reg.h"

struct register_map;
class report_format;

// Runs r on each of its channels, with its map (nullptr for none), its
// results in report; returns the run's exit status. One channel is run as
// it always was; over several, each channel's results follow its
// FE CHANNEL line, and FE CHANNELS ends them.
int run_channels(const run &r, const register_map *map, const report_format &report);

// A dry run's plan: once, or under each channel's FE CHANNEL line, with
// the backup that each channel's run would take (map: the run's).
void plan_channels(const run &r, const register_map *map, const report_format &report);

#endif
