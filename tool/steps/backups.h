// The backup a run takes before it writes (--backup FILE), planned with
// the run, before the card: which file each channel's backup goes to, and
// which registers it holds.
#ifndef BACKUPS_H
#define BACKUPS_H

#include "step.h"

struct register_map;

// Plans r's backups into r->backups and r->backed_up, from file: {span}
// and {chan} in it replaced by each channel's. Refuses, saying why on
// standard error, a run that writes no register, several channels without
// {span} and {chan} or sharing a file, standard output, and a file that is
// there already (nothing is ever written over). Returns 0, or -1.
int plan_backups(const char *file, const register_map *map, run *r);

// Says on standard error why --backup file is refused, and returns -1.
int refuse_backup(const char *file, const char *why);

#endif
