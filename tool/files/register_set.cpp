#include "register_set.h"

#include <cstring>
#include <deque>
#include <vector>

#include "numbers.h"

// Each set's lines, kept for as long as the run: a deque, so that a set
// already read keeps its place as more are read.
static std::deque<std::vector<register_entry>> store;

void register_store_clear()
{
    store.clear();
}

// What is wrong with a number of a line: what (register, byte, mask) and
// its fault.
static void number_fault(text_error *error, uint32_t line, const char *what, int fault)
{
    switch (fault) {
    case number_negative:
        text_fault(error, line, "the %s is negative", what);
        break;
    case number_too_big:
        text_fault(error, line, "the %s is above %s", what, what[0] == 'r' ? "0xFFFFFFFF" : "0xFF");
        break;
    default:
        text_fault(error, line, "the %s is not a hexadecimal number", what);
        break;
    }
}

// A register line: a register, its byte and maybe a mask. Returns 1 with
// *entry filled, 0 for a line with no register, or -1 with *error.
static int read_entry(const text_line &line, register_entry *entry, text_error *error)
{
    const char *p = line.text;
    const char *end = line.text + line.length;
    const char *word = nullptr;
    if (!text_next_word(&p, end, &word))
        return 0;
    uint32_t reg = 0;
    uint32_t value = 0;
    uint32_t mask = 0xFF;
    int fault = text_hex_number(word, p, 0xFFFFFFFFU, &reg);
    if (fault != number_ok) {
        number_fault(error, line.number, "register", fault);
        return -1;
    }
    if (!text_next_word(&p, end, &word)) {
        text_fault(error, line.number, "a register without its byte");
        return -1;
    }
    fault = text_hex_number(word, p, 0xFFU, &value);
    if (fault != number_ok) {
        number_fault(error, line.number, "byte", fault);
        return -1;
    }
    if (text_next_word(&p, end, &word)) {
        fault = text_hex_number(word, p, 0xFFU, &mask);
        if (fault != number_ok) {
            number_fault(error, line.number, "mask", fault);
            return -1;
        }
        if (mask == 0) {
            text_fault(error, line.number, "the mask checks no bit");
            return -1;
        }
    }
    if (text_next_word(&p, end, &word)) {
        text_fault(error, line.number, "more than a register, its byte and its mask");
        return -1;
    }
    *entry =
        register_entry{reg, static_cast<uint8_t>(value), static_cast<uint8_t>(mask), line.number};
    return 1;
}

static int word_is(const char *word, const char *end, const char *text)
{
    return static_cast<size_t>(end - word) == strlen(text) && memcmp(word, text, strlen(text)) == 0;
}

static int is_decimal(const char *word, const char *end)
{
    if (word < end && *word == '-')
        word++;
    if (word == end)
        return 0;
    for (; word < end; word++) {
        if (*word < '0' || *word > '9')
            return 0;
    }
    return 1;
}

// The range that a saved set's header names. The header is the line that
// -fe_reg_save writes first: "# feregtool VERSION span S chan C registers
// 0xFIRST-0xLAST". Returns 1 with the range, or 0 for any other line.
static int read_header(const text_line &line, uint32_t *first, uint32_t *last)
{
    if (line.comment == nullptr || line.length != 0)
        return 0;
    const char *p = line.comment;
    const char *end = line.comment + line.comment_length;
    const char *w[9] = {};
    const char *w_end[9] = {};
    int words = 0;
    const char *word = nullptr;
    while (words < 9 && text_next_word(&p, end, &word)) {
        w[words] = word;
        w_end[words++] = p;
    }
    if (words != 8 || !word_is(w[0], w_end[0], "feregtool") || !word_is(w[2], w_end[2], "span") ||
        !is_decimal(w[3], w_end[3]) || !word_is(w[4], w_end[4], "chan") ||
        !is_decimal(w[5], w_end[5]) || !word_is(w[6], w_end[6], "registers"))
        return 0;
    const char *dash =
        static_cast<const char *>(memchr(w[7], '-', static_cast<size_t>(w_end[7] - w[7])));
    return dash != nullptr && text_hex_number(w[7], dash, 0xFFFFFFFFU, first) == number_ok &&
           text_hex_number(dash + 1, w_end[7], 0xFFFFFFFFU, last) == number_ok;
}

// The header of a set that --reset-set writes: "# feregtool VERSION reset
// values of MAP". Its lines, like a saved set's, are what the tool wrote
// from what it knows of each register: a load passes over read-only ones.
static int is_reset_header(const text_line &line)
{
    if (line.comment == nullptr || line.length != 0)
        return 0;
    const char *p = line.comment;
    const char *end = line.comment + line.comment_length;
    const char *w[4] = {};
    const char *w_end[4] = {};
    int words = 0;
    while (words < 4 && text_next_word(&p, end, &w[words]))
        w_end[words++] = p;
    return words == 4 && word_is(w[0], w_end[0], "feregtool") && word_is(w[2], w_end[2], "reset") &&
           word_is(w[3], w_end[3], "values");
}

// In a saved set, the comment line that stands in a register's place when
// save did not read it: "# 0xRRRR why". Returns 1 with the register.
static int read_place(const text_line &line, uint32_t *reg)
{
    const char *p = line.text;
    const char *word = nullptr;
    if (line.comment == nullptr || text_next_word(&p, line.text + line.length, &word))
        return 0;
    p = line.comment;
    if (!text_next_word(&p, line.comment + line.comment_length, &word) || p - word < 3 ||
        word[0] != '0' || (word[1] != 'x' && word[1] != 'X'))
        return 0;
    return text_hex_number(word, p, 0xFFFFFFFFU, reg) == number_ok;
}

// What a saved set's header asks of the lines after it: each register of
// its range once, in ascending order.
struct saved_range {
    int present;
    uint32_t first;
    uint32_t last;
    uint64_t next; // the register the next line must hold
};

#define EDITED "; if the set was edited on purpose, delete its first line"

static int check_place(saved_range *range, uint32_t reg, uint32_t number, text_error *error)
{
    auto first = static_cast<unsigned long>(range->first);
    auto last = static_cast<unsigned long>(range->last);
    if (reg > range->last || reg < range->first)
        text_fault(
            error, number,
            "register 0x%04lX is outside the range its header names (0x%04lX-0x%04lX)" EDITED,
            static_cast<unsigned long>(reg), first, last);
    else if (reg < range->next)
        text_fault(error, number,
                   "register 0x%04lX is out of order or given twice; its header names each of "
                   "0x%04lX-0x%04lX once, "
                   "in ascending order" EDITED,
                   static_cast<unsigned long>(reg), first, last);
    else if (reg > range->next)
        text_fault(
            error, number,
            "the set lacks register 0x%04lX, which its header names (0x%04lX-0x%04lX)" EDITED,
            static_cast<unsigned long>(range->next), first, last);
    else {
        range->next++;
        return 0;
    }
    return -1;
}

static int check_end(const saved_range &range, const text_line &last_line, text_error *error)
{
    auto first = static_cast<unsigned long>(range.first);
    auto last = static_cast<unsigned long>(range.last);
    if (!last_line.has_end) {
        text_fault(error, last_line.number,
                   "the set ends inside a line, cut short; its header names 0x%04lX-0x%04lX" EDITED,
                   first, last);
        return -1;
    }
    if (range.next <= range.last) {
        text_fault(
            error, last_line.number,
            "the set ends before register 0x%04lX, which its header names (0x%04lX-0x%04lX)" EDITED,
            static_cast<unsigned long>(range.next), first, last);
        return -1;
    }
    return 0;
}

// Reads the set into the store, after what is there.
static int read_set(FILE *in, int fd, register_set *set, text_error *error)
{
    static text_reader reader;
    text_start(&reader, in, fd);
    set->count = 0;
    set->saved = 0;
    std::vector<register_entry> &entries = store.emplace_back();
    set->entries = entries.data();
    saved_range range{0, 0, 0, 0};
    text_line line{};
    int got = 0;
    while ((got = text_next_line(&reader, &line, error)) > 0) {
        text_cut_comment(&line);
        if (line.number == 1 && read_header(line, &range.first, &range.last)) {
            range.present = 1;
            set->saved = 1;
            range.next = range.first;
            continue;
        }
        if (line.number == 1 && is_reset_header(line)) {
            set->saved = 1;
            continue;
        }
        // A saved set's last line without its end was cut short: that,
        // not what is left of the line, is what is wrong with it.
        if (range.present && !line.has_end)
            return check_end(range, line, error);
        register_entry entry{};
        uint32_t place = 0;
        int is_entry = read_entry(line, &entry, error);
        if (is_entry < 0)
            return -1;
        if (range.present && (is_entry > 0 || read_place(line, &place)) &&
            check_place(&range, is_entry > 0 ? entry.reg : place, line.number, error) != 0)
            return -1;
        if (is_entry == 0)
            continue;
        if (set->count == register_set_max) {
            text_fault(error, line.number, "more than %lu registers",
                       static_cast<unsigned long>(register_set_max));
            return -1;
        }
        entries.push_back(entry);
        set->entries = entries.data();
        set->count++;
    }
    if (got < 0)
        return -1;
    if (range.present && check_end(range, line, error) != 0)
        return -1;
    if (set->count == 0) {
        text_fault(error, 0, "the set holds no register");
        return -1;
    }
    return 0;
}

int read_register_set(FILE *in, int fd, register_set *set, text_error *error)
{
    return read_set(in, fd, set, error);
}

// What a step of a sequence may not read as its set, open as fd or not
// yet open (-1): standard input, which is the sequence's own or another
// program's, and the sequence itself (a step that read either would take
// what follows in it), or a terminal; 0 for none.
static int not_for_a_step(const char *file, int fd, const text_place &named_at)
{
    if (fd < 0) {
        // Asked before the open: a FIFO that is either would wait for ever.
        if (text_names_open_file(file, 0))
            return set_is_standard_input;
        return named_at.fd >= 0 && text_names_open_file(file, named_at.fd) ? set_is_sequence : 0;
    }
    if (text_is_standard_input(fd))
        return set_is_standard_input;
    if (named_at.fd >= 0 && same_open_file(fd, named_at.fd))
        return set_is_sequence;
    return text_is_terminal(fd) ? set_is_terminal : 0;
}

int load_register_set(const char *file, register_set *set, const text_place &named_at)
{
    int refused = named_at.file != nullptr ? not_for_a_step(file, -1, named_at) : 0;
    if (refused != 0)
        return refused;
    text_error error{};
    int fd = text_open(file, &error);
    if (fd < 0) {
        text_report(file, error, named_at);
        return -1;
    }
    refused = named_at.file != nullptr ? not_for_a_step(file, fd, named_at) : 0;
    if (refused != 0) {
        text_close(fd);
        return refused;
    }
    int read = read_register_set(nullptr, fd, set, &error);
    text_close(fd);
    if (read != 0)
        text_report(file, error, named_at);
    return read;
}
