#include "fe_reg.h"

int fe_reg_access()
{
    const fe_reg_req &req = fe_reg_request;
    switch (req.op) {
    case op_read: {
        uint8_t data = 0;
        return fe_reg_read(req.read_reg, &data);
    }
    case op_write:
        return fe_reg_write(req.write_reg, req.write_value);
    case op_dump:
        return fe_reg_dump(req.first, req.last);
    case op_modify:
        return fe_reg_modify(req.reg, req.value, req.mask);
    case op_save:
        return fe_reg_save(req.span, req.chan, req.first, req.last);
    case op_load:
        return fe_reg_load(req.file);
    case op_compare:
        return fe_reg_compare();
    case op_verify:
        return fe_reg_verify(req.reg, req.value, req.mask);
    case op_wait:
        return fe_reg_wait(req.reg, req.value, req.mask, req.duration, req.interval);
    case op_watch:
        return fe_reg_watch(req.first, req.last, req.duration, req.interval);
    default:
        break;
    }
    return exit_done;
}
