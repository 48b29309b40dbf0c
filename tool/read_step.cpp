#include "read_step.h"

#include <cstring>

#include "disturb.h"
#include "numbers.h"
#include "operations.h"

static int refuse(refusal *why, int word, const char *expected, const char *why_text = nullptr,
                  const char *map = nullptr)
{
    *why = refusal{refusal_kind::word, word, expected, why_text, map, nullptr, 0};
    return -1;
}

// A register: a hexadecimal number, or a name of the map, in any case.
static int register_number(const char *word, size_t length, const register_map *map, uint32_t *reg)
{
    if (word[length] == '\0' && hex_number(word, reg))
        return 1;
    const map_register *r = map != nullptr ? map_register_named(*map, word, length) : nullptr;
    if (r == nullptr)
        return 0;
    *reg = r->reg;
    return 1;
}

// REG.FIELD, with the map: the register, and the field; nullptr having
// refused the word.
static const map_field *field_operand(const char *word, const register_map &map, int at,
                                      uint32_t *reg, refusal *why)
{
    const char *dot = strrchr(word, '.');
    auto length = static_cast<size_t>(dot - word);
    const map_register *r = nullptr;
    uint32_t number = 0;
    if (length > 0 && length < 32) {
        char name[32];
        memcpy(name, word, length);
        name[length] = '\0';
        if (register_number(name, length, &map, &number))
            r = map_register_at(map, number);
    }
    if (r == nullptr) {
        refuse(why, at, "register", "is neither a hexadecimal number nor a register of", map.file);
        return nullptr;
    }
    const map_field *f = map_field_named(map, *r, dot + 1, text_length(dot + 1));
    if (f == nullptr) {
        refuse(why, at, "field", "is not a field of its register in", map.file);
        return nullptr;
    }
    *reg = r->reg;
    return f;
}

// A field's value: a number that fits the field, or one of its value
// names; 1 with it shifted into place, else 0.
static int field_value(const char *word, const map_field &f, const register_map &map,
                       uint32_t *value)
{
    uint32_t number = 0;
    uint32_t largest = map_field_mask(f) >> f.low;
    if (!((hex_number(word, &number) && number <= largest) ||
          map_value_named(map, f, word, text_length(word), &number)))
        return 0;
    *value = number << f.low;
    return 1;
}

// Reads the word at of words as an operand of kind o into *s; field is the
// field that the step names with REG.FIELD, or nullptr. Returns 0, or -1
// with *why.
static int read_operand(const char *const *words, int at, const operand &o, const map_field *field,
                        const register_map *map, step *s, refusal *why)
{
    const char *word = words[at];
    uint32_t number = 0;
    switch (o.kind) {
    case operand_kind::reg:
    case operand_kind::last:
        if (map != nullptr && !register_number(word, text_length(word), map, &number))
            return refuse(why, at, o.name, "is neither a hexadecimal number nor a register of",
                          map->file);
        if (map == nullptr && !hex_number(word, &number))
            return refuse(why, at, o.name);
        (o.kind == operand_kind::reg ? s->reg : s->last) = number;
        return 0;
    case operand_kind::value:
        if (field != nullptr) {
            if (!field_value(word, *field, *map, &s->value))
                return refuse(why, at, o.name,
                              "is neither a number that fits the field nor one of its values in",
                              map->file);
            return 0;
        }
        if (!hex_number(word, &s->value))
            return refuse(why, at, o.name);
        return 0;
    case operand_kind::mask:
        if (!hex_number(word, &s->mask))
            return refuse(why, at, o.name);
        return 0;
    case operand_kind::duration:
    case operand_kind::interval: {
        int got = duration_ms(word, &number);
        if (got == 0)
            return refuse(why, at, o.name, "is not a duration (digits, then ms or s: 250ms, 5s)");
        if (got < 0)
            return refuse(why, at, o.name, "is more than 24 hours");
        if (o.kind == operand_kind::interval && number == 0)
            return refuse(why, at, o.name, "is less than 1ms");
        (o.kind == operand_kind::duration ? s->duration : s->interval) = number;
        return 0;
    }
    case operand_kind::file:
        s->file = word;
        return 0;
    }
    return 0;
}

// The operand left out: its fallback.
static void fall_back(const operand &o, step *s)
{
    switch (o.kind) {
    case operand_kind::reg:
        s->reg = o.fallback;
        return;
    case operand_kind::last:
        s->last = o.fallback;
        return;
    case operand_kind::value:
        s->value = o.fallback;
        return;
    case operand_kind::mask:
        s->mask = o.fallback;
        return;
    case operand_kind::duration:
        s->duration = o.fallback;
        return;
    case operand_kind::interval:
        s->interval = o.fallback;
        return;
    case operand_kind::file:
        s->file = nullptr;
        return;
    }
}

int read_step(const char *const *words, int count, const register_map *map, step *s, refusal *why)
{
    const operation_row *row = count > 0 ? operation_named(words[0]) : nullptr;
    if (row == nullptr) {
        *why = refusal{refusal_kind::not_operation, 0, nullptr, nullptr, nullptr, nullptr, 0};
        return -1;
    }
    step got{};
    got.op = row->op;
    // Where each operand was given, for the check; 0 when it was not.
    int given[5] = {0, 0, 0, 0, 0};
    // With a map, REG.FIELD stands for the register and the mask, and the
    // value that follows is the field's: the mask takes no word.
    int by_field = row->by_field && map != nullptr && count > 1 && strchr(words[1], '.') != nullptr;
    // An operand missing, or a mask given after a field (which would
    // disagree with its bits), is said before any word is judged.
    int at = 1;
    for (int i = 0; i < row->operands; i++) {
        const operand &o = row->operands_of[i];
        if (by_field && o.kind == operand_kind::mask) {
            if (i + 1 == row->operands && at < count)
                return refuse(why, at, o.name, "cannot follow a field, whose bits are the mask");
            continue;
        }
        if (at >= count && !o.optional) {
            *why = refusal{refusal_kind::missing, count, o.name, nullptr, nullptr, row->keyword, 0};
            return -1;
        }
        at++;
    }
    const map_field *field = nullptr;
    at = 1;
    for (int i = 0; i < row->operands; i++) {
        const operand &o = row->operands_of[i];
        if (by_field && o.kind == operand_kind::mask) {
            // The field is the first operand, read before its mask.
            if (field != nullptr)
                got.mask = map_field_mask(*field);
            continue;
        }
        if (at == count) {
            fall_back(o, &got);
            continue;
        }
        if (i == 0 && by_field) {
            field = field_operand(words[at], *map, at, &got.reg, why);
            if (field == nullptr)
                return -1;
        } else if (read_operand(words, at, o, field, map, &got, why) != 0) {
            return -1;
        }
        given[i] = at++;
    }
    // Every number is read, in the order given, before the range or mask it
    // makes is judged: a typing mistake is reported as one.
    if (row->check != nullptr && row->check(&got, given, why) != 0)
        return -1;
    *s = got;
    return at;
}

int read_step_files(step *s, const text_place &named_at)
{
    if (s->op == operation::compare || s->op == operation::load) {
        int read = load_register_set(s->file, &s->set, named_at);
        if (read != 0)
            return read;
    }
    return refuse_by_map(*s, named_at);
}
