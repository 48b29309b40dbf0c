// The card command is linked against the card maker's libvelkaro, which a
// build without it does not have. This stands in for it at link time only:
// it is never installed, and the build's own card command does not search
// its folder. Loaded all the same, it opens nothing and says why.
#include <cstdio>

#include "velkaro.h"

extern "C" {

VELKARO_API int32_t __velkaro_open_api_span_chan(int32_t /*span*/, int32_t /*chan*/) // NOLINT
{
    fputs("libvelkaro: this is the build's link-only stand-in, not a card library\n", stderr);
    return -1;
}

VELKARO_API int32_t velkaro_close(int32_t * /*fd*/)
{
    return -9;
}

VELKARO_API int32_t velkaro_fe_reg_read(int32_t /*fd*/, uint32_t /*reg*/, uint8_t * /*data*/)
{
    return -9;
}

VELKARO_API int32_t velkaro_fe_reg_write(int32_t /*fd*/, uint32_t /*reg*/, uint8_t /*data*/)
{
    return -9;
}
}
