#include "json.h"

#include "output.h"
#include "text_lines.h"
#include <cstring>

static uint32_t current_step;
// Whether the object being written (0) or the one within it (1) has a
// member yet: the next member follows a comma.
static int has_member[2];
static int depth;

void json_set_step(uint32_t step)
{
    current_step = step;
}

size_t json_escaped(const char *text, size_t length, char *out, size_t size)
{
    static const char hex[] = "0123456789ABCDEF";
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    size_t n = 0;
    for (size_t i = 0; i < length && n + 6 <= size;) {
        unsigned c = bytes[i];
        if (c == '"' || c == '\\') {
            out[n++] = '\\';
            out[n++] = static_cast<char>(c);
            i++;
            continue;
        }
        size_t whole = c >= 0x80 ? text_utf8_length(text + i, length - i) : 1;
        // A control character, C1 (U+0080-U+009F, C2 80-9F) as C0, is
        // escaped as the text escapes it: as what it is, \u0085, not as
        // its bytes.
        size_t control = text_control_length(text + i, length - i);
        if (control != 0 || whole == 0) {
            unsigned code = control == 2 ? bytes[i + 1] : c;
            out[n++] = '\\';
            out[n++] = 'u';
            out[n++] = '0';
            out[n++] = '0';
            out[n++] = hex[code >> 4];
            out[n++] = hex[code & 15];
            i += control == 2 ? 2 : 1;
            continue;
        }
        if (n + whole > size)
            break;
        for (size_t k = 0; k < whole; k++)
            out[n++] = text[i + k];
        i += whole;
    }
    return n;
}

static void member(const char *key)
{
    if (has_member[depth])
        output(",");
    has_member[depth] = 1;
    output("\"%s\":", key);
}

void json_begin(const char *type)
{
    depth = 0;
    has_member[0] = 1;
    output("{\"type\":\"%s\"", type);
    if (current_step != 0)
        output(",\"step\":%lu", static_cast<unsigned long>(current_step));
}

void json_end()
{
    output("}\n");
}

void json_integer(const char *key, long long value)
{
    member(key);
    output("%lld", value);
}

void json_boolean(const char *key, int value)
{
    member(key);
    output("%s", value ? "true" : "false");
}

void json_string(const char *key, const char *text)
{
    member(key);
    output("\"");
    // In pieces, so that a path of any length goes out whole.
    char piece[6 * 256];
    size_t length = strlen(text);
    for (size_t at = 0; at < length;) {
        size_t take = text_piece(text, at, length, 256);
        size_t n = json_escaped(text + at, take, piece, sizeof piece);
        output("%.*s", static_cast<int>(n), piece);
        at += take;
    }
    output("\"");
}

void json_seconds(const char *key, uint64_t ms)
{
    member(key);
    output("%llu.%03u", static_cast<unsigned long long>(ms / 1000U),
           static_cast<unsigned>(ms % 1000U));
}

void json_open(const char *key)
{
    member(key);
    output("{");
    depth = 1;
    has_member[1] = 0;
}

void json_close()
{
    output("}");
    depth = 0;
}
