/*
 * Writes each entry of the loaded set fe_reg_set to the card in order and stops at the first write
 * that fails.
 */
#include <cstdio>

#include "fe_reg.h"
#include "register_set.h"

int32_t fe_reg_load(const char *file)
{
    const register_set &set = fe_reg_set;
    for (uint32_t i = 0; i < set.count; i++) {
        const register_entry &e = set.entries[i];
        // A line with a mask changes only its bits, as a modify does.
        int32_t status =
            e.mask == 0xFF ? fe_reg_write(e.reg, e.value) : fe_reg_modify(e.reg, e.value, e.mask);
        if (status != 0) {
            // Here i counts only the writes before the failed one, so a failure at the third entry
            // reports 2 written.
            fprintf(stderr, "Error, load stopped at %s:%lu, %lu of %lu registers written\n", file,
                    static_cast<unsigned long>(e.line), static_cast<unsigned long>(i),
                    static_cast<unsigned long>(set.count));
            return status;
        }
    }
    return 0;
}
