// The plan of a dry run: each step as the card would see it, one line each,
// and no library call.
#ifndef PLAN_H
#define PLAN_H

#include "step.h"

// "FE PLAN Step=N KEYWORD OPERAND=... [Line=N]" for each step of r.
void print_plan(const run &r);

#endif
