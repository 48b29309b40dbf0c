// Whether two requests ask for the same, field by field: a request holds a
// pointer, and the padding beside it is not compared.
#ifndef SAME_REQUEST_H
#define SAME_REQUEST_H

#include "fe_reg.h"

inline bool same_request(const fe_reg_req &a, const fe_reg_req &b)
{
    return a.do_read == b.do_read && a.read_reg == b.read_reg && a.do_write == b.do_write &&
           a.write_reg == b.write_reg && a.write_value == b.write_value && a.op == b.op &&
           a.first == b.first && a.last == b.last && a.reg == b.reg && a.value == b.value &&
           a.mask == b.mask && a.file == b.file && a.span == b.span && a.chan == b.chan &&
           a.duration == b.duration && a.interval == b.interval;
}

#endif
