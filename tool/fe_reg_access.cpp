#include "fe_reg.h"

int fe_reg_access()
{
    const fe_reg_req &req = fe_reg_request;
    uint8_t data = 0;
    int32_t status = 0;
    switch (req.op) {
    case op_read:
        status = fe_reg_read(req.read_reg, &data);
        break;
    case op_write:
        status = fe_reg_write(req.write_reg, req.write_value);
        break;
    case op_dump:
        status = fe_reg_dump(req.first, req.last);
        break;
    case op_modify:
        status = fe_reg_modify(req.reg, req.value, req.mask);
        break;
    case op_save:
        status = fe_reg_save(req.span, req.chan, req.first, req.last);
        break;
    case op_load:
        status = fe_reg_load(req.file);
        break;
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
    return status == 0 ? exit_done : exit_failed;
}
