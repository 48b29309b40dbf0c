// What the tool says of itself: --help (--version is the run's format's).
#ifndef HELP_H
#define HELP_H

void print_help();

#endif
