#include "read_step.h"

#include <cstdio>
#include <cstring>

#include "map_checks.h"
#include "numbers.h"
#include "operations.h"

static int refuse(refusal *why, int word, const char *expected, const char *why_text = nullptr,
                  const char *map = nullptr)
{
    *why = refusal{refusal_kind::word, word, expected, why_text, map, nullptr, 0, nullptr};
    return -1;
}

// The tool's options, which go before the span: after it, where the rest
// of a command line is ignored, one would be ignored with what it asks for
// (a map's protections, for one).
static int is_option(const char *word)
{
    static const char *const options[] = {"--map",    "--backup", "--dry-run", "--json",
                                          "--decode", "--help",   "--version", "--reset-set",
                                          "-h",       "/?"};
    for (const char *option : options) {
        // cppcheck-suppress useStlAlgorithm ; a loop over a table, as everywhere
        if (strcmp(word, option) == 0)
            return 1;
    }
    return begins_with(word, "--map=") || begins_with(word, "--backup=");
}

int refuse_options(const char *const *words, int count, const char *where, refusal *why)
{
    for (int i = 0; i < count; i++) {
        const char *word = words[i];
        if (!is_option(word) && !begins_with(word, "--"))
            continue;
        refusal_kind kind = is_option(word) ? refusal_kind::option : refusal_kind::not_option;
        *why = refusal{kind, i, nullptr, where, nullptr, nullptr, 0, nullptr};
        return -1;
    }
    return 0;
}

// What a refusal suggests, made up for the one refusal said.
static char hint_text[128];

// "did you mean NAME?", or "did you mean REGISTER.FIELD?" when field is
// not nullptr; nullptr when name is nullptr.
static const char *did_you_mean(const char *name, const char *field = nullptr)
{
    if (name == nullptr)
        return nullptr;
    snprintf(hint_text, sizeof hint_text, "did you mean %s%s%s?", name, field != nullptr ? "." : "",
             field != nullptr ? field : "");
    return hint_text;
}

// The register of the map nearest to a name that is none of its own.
static const char *nearest_register(const register_map &map, const char *word, size_t length)
{
    const map_register *r = map_register_nearest(map, word, length);
    return r != nullptr ? map_text(map, r->name) : nullptr;
}

// Whether [word, word + length) is a register as a map writes one: a
// name, or hexadecimal digits after an optional 0x.
static int register_like(const char *word, size_t length)
{
    if (map_could_name(word, length))
        return 1;
    hex_reading r{};
    return length > 0 && word[0] != '+' && word[0] != '-' &&
           read_hex(word, word + length, 0xFFFFFFFFU, &r);
}

// REG.FIELD: a register as a map writes one, a dot, a field's name.
static int is_field_like(const char *word)
{
    const char *dot = strrchr(word, '.');
    return dot != nullptr && register_like(word, static_cast<size_t>(dot - word)) &&
           map_could_name(dot + 1, strlen(dot + 1));
}

// Where REG.FIELD stands for a register of an operation that takes no
// field.
static const char *const takes_no_field =
    "REG.FIELD goes with -fe_reg_modify, -fe_reg_verify and -fe_reg_wait";

// A register's name, or REG.FIELD, given without a map: what it needs.
static const char *needs_map(const char *word, const operation_row &row)
{
    size_t length = strlen(word);
    if (is_field_like(word) && !row.by_field)
        return takes_no_field;
    const char *dot = strrchr(word, '.');
    if (dot != nullptr && row.by_field && register_like(word, static_cast<size_t>(dot - word)) &&
        map_could_name(dot + 1, strlen(dot + 1)))
        return "REG.FIELD needs --map MAP";
    return map_could_name(word, length) ? "a register's name needs --map MAP" : nullptr;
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
    size_t field_length = strlen(dot + 1);
    if (r == nullptr) {
        refuse(why, at, "register", "is neither a hexadecimal number nor a register of", map.file);
        // The register as the map names it, with the field of the word when
        // that register has it, or one near it.
        const map_register *near = map_register_nearest(map, word, length);
        if (near == nullptr)
            return nullptr;
        const map_field *f = map_field_named(map, *near, dot + 1, field_length);
        if (f == nullptr)
            f = map_field_nearest(map, *near, dot + 1, field_length);
        why->hint = did_you_mean(map_text(map, near->name),
                                 f != nullptr ? map_text(map, f->name) : nullptr);
        return nullptr;
    }
    const map_field *f = map_field_named(map, *r, dot + 1, field_length);
    if (f == nullptr) {
        refuse(why, at, "field", "is not a field of its register in", map.file);
        const map_field *near = map_field_nearest(map, *r, dot + 1, field_length);
        if (near != nullptr)
            why->hint = did_you_mean(map_text(map, r->name), map_text(map, near->name));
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
          map_value_named(map, f, word, strlen(word), &number)))
        return 0;
    *value = number << f.low;
    return 1;
}

// Whether an operand of this kind is a hexadecimal number (or a name).
static int is_hexadecimal(operand_kind kind)
{
    switch (kind) {
    case operand_kind::reg:
    case operand_kind::last:
    case operand_kind::value:
    case operand_kind::mask:
        return 1;
    case operand_kind::duration:
    case operand_kind::interval:
    case operand_kind::file:
        return 0;
    }
    return 0;
}

// A duration given where operand i of row, a hexadecimal one, goes: most
// often an operand before it left out, which pushed it forward. Returns -1
// with *why, naming the duration that the operand goes before.
static int refuse_duration(refusal *why, int at, const operation_row &row, int i,
                           const char *what = "is a duration")
{
    refuse(why, at, row.operands_of[i].name, what);
    why->keyword = row.keyword;
    why->hint = "this operation takes none";
    for (int j = i + 1; j < row.operands; j++) {
        const operand &o = row.operands_of[j];
        if (o.kind == operand_kind::duration || o.kind == operand_kind::interval) {
            snprintf(hint_text, sizeof hint_text, "the %s goes before the %s",
                     row.operands_of[i].name, o.name);
            why->hint = hint_text;
            break;
        }
    }
    return -1;
}

static int is_duration(const char *word)
{
    uint32_t ms = 0;
    return duration_ms(word, &ms) != 0;
}

// A word meant as a duration that is none (1.5s, 5sec, 2h): digits, a
// point maybe, then letters, and never a hexadecimal number.
static int looks_like_duration(const char *word)
{
    uint32_t number = 0;
    if (hex_number(word, &number) || *word < '0' || *word > '9')
        return 0;
    const char *p = word;
    while ((*p >= '0' && *p <= '9') || *p == '.')
        p++;
    const char *unit = p;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))
        p++;
    return p != unit && *p == '\0';
}

// Reads the word at of words as operand i of row into *s; field is the
// field that the step names with REG.FIELD, or nullptr. Returns 0, or -1
// with *why.
static int read_operand(const char *const *words, int at, const operation_row &row, int i,
                        const map_field *field, const register_map *map, step *s, refusal *why)
{
    const char *word = words[at];
    const operand &o = row.operands_of[i];
    uint32_t number = 0;
    // A duration is never a number nor a name: where one goes, it is
    // refused as what it is.
    if (is_hexadecimal(o.kind) && is_duration(word))
        return refuse_duration(why, at, row, i);
    switch (o.kind) {
    case operand_kind::reg:
    case operand_kind::last:
        if (map != nullptr && !register_number(word, strlen(word), map, &number)) {
            refuse(why, at, o.name, "is neither a hexadecimal number nor a register of", map->file);
            why->hint = is_field_like(word) && !row.by_field
                            ? takes_no_field
                            : did_you_mean(nearest_register(*map, word, strlen(word)));
            return -1;
        }
        if (map == nullptr && !hex_number(word, &number)) {
            refuse(why, at, o.name);
            why->hint = needs_map(word, row);
            return -1;
        }
        (o.kind == operand_kind::reg ? s->reg : s->last) = number;
        return 0;
    case operand_kind::value:
        if (field != nullptr) {
            if (!field_value(word, *field, *map, &s->value)) {
                refuse(why, at, o.name,
                       "is neither a number that fits the field nor one of its values in",
                       map->file);
                why->hint = did_you_mean(map_value_nearest(*map, *field, word, strlen(word)));
                return -1;
            }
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

// An operand missing, operand i of row, the words being count: refused as
// missing, or for the word that likely made it so: a duration where a
// hexadecimal operand goes, or, without a map, REG.FIELD, which would have
// stood for the mask too.
static int refuse_missing(const char *const *words, int count, const operation_row &row,
                          int by_field, int i, const register_map *map, refusal *why)
{
    int at = 1;
    for (int j = 0; j < row.operands && at < count; j++) {
        const operand &o = row.operands_of[j];
        if (by_field && o.kind == operand_kind::mask)
            continue;
        if (is_hexadecimal(o.kind) && is_duration(words[at]))
            return refuse_duration(why, at, row, j);
        // An operand missing behind a word meant as a duration: that word is
        // the likely mistake.
        if (is_hexadecimal(o.kind) && looks_like_duration(words[at]))
            return refuse_duration(why, at, row, j, "looks like a duration");
        if (j == 0 && map == nullptr && row.by_field && strchr(words[at], '.') != nullptr) {
            const char *hint = needs_map(words[at], row);
            if (hint != nullptr) {
                refuse(why, at, o.name);
                why->hint = hint;
                return -1;
            }
        }
        at++;
    }
    *why = refusal{refusal_kind::missing,
                   count,
                   row.operands_of[i].name,
                   nullptr,
                   nullptr,
                   row.keyword,
                   0,
                   nullptr};
    return -1;
}

int read_step(const char *const *words, int count, const register_map *map, step *s, refusal *why)
{
    const operation_row *row = count > 0 ? operation_named(words[0]) : nullptr;
    if (row == nullptr) {
        *why =
            refusal{refusal_kind::not_operation, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr};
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
        if (at >= count && !o.optional)
            return refuse_missing(words, count, *row, by_field, i, map, why);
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
        } else if (read_operand(words, at, *row, i, field, map, &got, why) != 0) {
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

int read_step_files(step *s, const register_map *map, const text_place &named_at)
{
    if (operation_of(s->op).file == file_use::set) {
        int read = load_register_set(s->file, &s->set, named_at);
        if (read != 0)
            return read;
    }
    return refuse_by_map(map, *s, named_at);
}

// One note of a step on standard error, after the sequence's place.
static void say_note(const step &s, const char *sequence, const char *what, uint32_t number,
                     const char *then)
{
    fputs(FEREGTOOL_NAME ": ", stderr);
    if (sequence != nullptr) {
        text_print_path(sequence);
        fprintf(stderr, ":%lu: ", static_cast<unsigned long>(s.line));
    }
    fprintf(stderr, "%s 0x%02lX %s\n", what, static_cast<unsigned long>(number), then);
}

void say_step_notes(const step &s, const char *sequence)
{
    void (*notes)(const step &, const char *) = operation_of(s.op).notes;
    if (notes != nullptr)
        notes(s, sequence);
}

void write_notes(const step &s, const char *sequence)
{
    if (s.value > 0xFFU) {
        char then[64];
        snprintf(then, sizeof then, "is wider than a byte: 0x%02X is written", s.value & 0xFFU);
        say_note(s, sequence, "value", s.value, then);
    }
}

void modify_notes(const step &s, const char *sequence)
{
    char then[64];
    // A modify uses the low bytes alone: what it drops is said, and a mask
    // that keeps no bit makes the write give back the byte read.
    if (s.value > 0xFFU) {
        snprintf(then, sizeof then, "is wider than a byte: 0x%02X is used", s.value & 0xFFU);
        say_note(s, sequence, "value", s.value, then);
    }
    if (s.mask > 0xFFU) {
        snprintf(then, sizeof then, "is wider than a byte: 0x%02X is used", s.mask & 0xFFU);
        say_note(s, sequence, "mask", s.mask, then);
    }
    if ((s.mask & 0xFFU) == 0)
        say_note(s, sequence, "mask", s.mask, "changes no bit: the byte read is written back");
}
