// A stand-in for the card maker's libvelkaro, of its own and nothing like
// the simulated card, so that a test sees which of the two a command
// reached: its registers live in the file MAKER_CARD (64 KiB, made on
// first use), and every call appends a line that begins with "maker" to
// the file MAKER_TRACE. Built with MAKER_LACKS_<FUNCTION> defined, it lacks
// that one of the four, as a wrong or older library would.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#define MAKER_API __declspec(dllexport)
#else
#define MAKER_API __attribute__((visibility("default")))
#endif

namespace
{

const int32_t first_fd = 1000;

void trace(const char *format, long a, long b, long c = 0, long d = 0)
{
    const char *path = getenv("MAKER_TRACE");
    FILE *f = path != nullptr ? fopen(path, "ab") : nullptr;
    if (f == nullptr)
        return;
    fprintf(f, format, a, b, c, d);
    fputc('\n', f);
    fclose(f);
}

// The register file, opened for one access.
FILE *card(uint32_t reg)
{
    const char *path = getenv("MAKER_CARD");
    if (path == nullptr || reg > 0xFFFF)
        return nullptr;
    FILE *f = fopen(path, "r+b");
    if (f == nullptr) {
        f = fopen(path, "w+b");
        for (int i = 0; f != nullptr && i < 0x10000; i++)
            fputc(0, f);
    }
    if (f != nullptr && fseek(f, static_cast<long>(reg), SEEK_SET) != 0) {
        fclose(f);
        return nullptr;
    }
    return f;
}

} // namespace

extern "C" {

#ifndef MAKER_LACKS_OPEN
MAKER_API int32_t __velkaro_open_api_span_chan(int32_t span, int32_t chan) // NOLINT
{
    int32_t fd = span >= 1 && span <= 8 && chan >= 1 && chan <= 31
                     ? first_fd + (span - 1) * 31 + (chan - 1)
                     : -1;
    trace("maker open span=%ld chan=%ld -> %ld", span, chan, fd);
    return fd;
}
#endif

#ifndef MAKER_LACKS_CLOSE
MAKER_API int32_t velkaro_close(int32_t *fd)
{
    trace("maker close fd=%ld", *fd, 0);
    return 0;
}
#endif

#ifndef MAKER_LACKS_FE_REG_READ
MAKER_API int32_t velkaro_fe_reg_read(int32_t fd, uint32_t reg, uint8_t *data)
{
    FILE *f = card(reg);
    int c = f != nullptr ? fgetc(f) : EOF;
    if (f != nullptr)
        fclose(f);
    if (c == EOF) {
        trace("maker fe_reg_read fd=%ld reg=0x%08lX -> %ld", fd, static_cast<long>(reg), -22);
        return -22;
    }
    *data = static_cast<uint8_t>(c);
    trace("maker fe_reg_read fd=%ld reg=0x%08lX -> 0 data=0x%02lX", fd, static_cast<long>(reg), c);
    return 0;
}
#endif

#ifndef MAKER_LACKS_FE_REG_WRITE
MAKER_API int32_t velkaro_fe_reg_write(int32_t fd, uint32_t reg, uint8_t data)
{
    FILE *f = card(reg);
    int32_t status = f != nullptr && fputc(data, f) != EOF ? 0 : -22;
    if (f != nullptr && fclose(f) != 0)
        status = -5;
    trace("maker fe_reg_write fd=%ld reg=0x%08lX data=0x%02lX -> %ld", fd, static_cast<long>(reg),
          data, status);
    return status;
}
#endif
}
