#include "fe_reg.h"
#include "map_rules.h"

int perform_modify(const step &s, const performing &with)
{
    return fe_reg_modify(with, s.reg, s.value, s.mask);
}

int fe_reg_modify(const performing &with, uint32_t reg, uint32_t value, uint32_t mask)
{
    uint8_t old = 0;
    int read = fe_reg_read(with, reg, &old);
    if (read != exit_done)
        return read;
    // The write is made even when nothing changes: writing a register can
    // have effects of its own, and the engineer asked for one.
    return fe_reg_write(with, reg,
                        merged_byte(with.map, reg, old, static_cast<uint8_t>(value & 0xFFU),
                                    static_cast<uint8_t>(mask & 0xFFU)));
}
