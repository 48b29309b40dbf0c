/*
 * Prints every entry of a register set as a set line, its mask included.
 */
#include "decode.h"
#include "fe_reg.h"
#include "register_set.h"

void fe_reg_decode(const register_set &set)
{
    for (uint32_t i = 0; i < set.count; i++)
        print_set_line(set.entries[i].reg, set.entries[i].value, set.entries[i].mask);
}
