// The live table of a watch at a terminal (report_live.cpp), which the
// table report_live puts beside the text format's functions for the rest.
#ifndef REPORT_LIVE_H
#define REPORT_LIVE_H

#include <cstdint>

struct sweep;

void live_watch_start(const sweep &s);
void live_change(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms);
void live_swept(uint32_t sweeps, uint32_t changes, uint64_t ms);
void live_watched(uint32_t registers, uint32_t sweeps, uint32_t changes);

// The FE CHANGE line of a change, ended by end: "\n", or on the live
// screen what also erases the rest of the line there.
void print_change_line(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms, const char *end);

#endif
