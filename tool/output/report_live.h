// The live table of a watch at a terminal (report_live.cpp), which the live
// format puts beside the text format's members for the rest. Each is given
// the plain text format, which it falls back on where the table cannot be
// kept (a terminal too small for it).
#ifndef REPORT_LIVE_H
#define REPORT_LIVE_H

#include <cstdint>

class report_format;
struct sweep;

void live_watch_start(const report_format &plain, const sweep &s);
void live_change(const report_format &plain, uint32_t reg, uint8_t old, uint8_t now, uint64_t ms);
void live_swept(const report_format &plain, uint32_t sweeps, uint32_t changes, uint64_t ms);
void live_watched(const report_format &plain, uint32_t registers, uint32_t sweeps,
                  uint32_t changes);

// The FE CHANGE line of a change, ended by end: "\n", or on the live
// screen what also erases the rest of the line there.
void print_change_line(uint32_t reg, uint8_t old, uint8_t now, uint64_t ms, const char *end);

#endif
