/*
 * Builds each JSON Lines object by hand through output(). json_begin writes the type and, when
 * set, the channel and step; each member is placed by member(), which supplies the comma;
 * json_open and json_close nest one object level; json_end closes the object and its line. The
 * step and channel stay as set across objects, so they must be set before the json_begin they
 * apply to.
 */
#include "json.h"

#include "escape.h"
#include "output.h"
#include "step.h"

static uint32_t current_step;
static channel_id current_channel;
static int has_channel;
// Whether the object being written (0) or the one within it (1) has a
// member yet: the next member follows a comma.
static int has_member[2];
static int depth;

void json_set_step(uint32_t step)
{
    current_step = step;
}

static void member(const char *key)
{
    if (has_member[depth])
        output(",");
    has_member[depth] = 1;
    output("\"%s\":", key);
}

void json_set_channel(const channel_id *at)
{
    has_channel = at != nullptr;
    if (at != nullptr)
        current_channel = *at;
}

void json_begin(const char *type)
{
    depth = 0;
    // The type is already a member, so the first member put after json_begin follows a comma.
    has_member[0] = 1;
    output("{\"type\":\"%s\"", type);
    if (has_channel)
        output(",\"span\":%ld,\"chan\":%ld", static_cast<long>(current_channel.span),
               static_cast<long>(current_channel.chan));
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
    output_text(escaped(text, escape_mode::json).c_str());
    output("\"");
}

void json_seconds(const char *key, uint64_t ms)
{
    member(key);
    // Whole seconds, then the remainder as three digits: 1234 ms prints 1.234, 5 ms prints 0.005.
    output("%llu.%03u", static_cast<unsigned long long>(ms / 1000U),
           static_cast<unsigned>(ms % 1000U));
}

void json_open(const char *key)
{
    member(key);
    output("{");
    // Nesting goes one level deep: depth indexes has_member, which holds two entries, and
    // json_close returns to the outer object.
    depth = 1;
    has_member[1] = 0;
}

void json_close()
{
    output("}");
    depth = 0;
}
