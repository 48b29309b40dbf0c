/*
 * Writes one refusal as a single message on standard error, with no tool name before it and no
 * line end after it. Each kind with its own wording is written in a case of the switch, which then
 * returns. Only refusal_kind::word falls through to the shared tail, which writes the keyword, the
 * expected word, the quoted word and a reason, in that order.
 */
#include "refusal.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "escape.h"
#include "text_lines.h"

// A word as given, in double quotes; bytes that a terminal could take for a
// command are shown as \xHH.
void print_quoted(const char *word)
{
    std::string shown = escaped(word, escape_mode::quoted);
    fputc('"', stderr);
    text_put(shown.data(), shown.size());
    fputc('"', stderr);
}

// Words is indexed by r.word only for the kinds that name a word; missing and both range kinds
// never read it.
void print_refusal(const char *const *words, const refusal &r)
{
    switch (r.kind) {
    case refusal_kind::missing:
        if (r.keyword != nullptr)
            fprintf(stderr, "%s: ", r.keyword);
        fprintf(stderr, "missing %s", r.expected);
        return;
    case refusal_kind::extra:
        print_quoted(words[r.word]);
        fprintf(stderr, " is more than %s takes", r.keyword);
        return;
    case refusal_kind::range_backwards:
        fprintf(stderr, "%s: the last register is below the first", r.keyword);
        return;
    case refusal_kind::range_too_long:
        fprintf(stderr, "%s: more than 65536 registers", r.keyword);
        return;
    case refusal_kind::not_operation:
        print_quoted(words[r.word]);
        fputs(" is not an operation", stderr);
        return;
    case refusal_kind::option:
        print_quoted(words[r.word]);
        fprintf(stderr, " is an option, which goes %s",
                r.why != nullptr ? r.why : "before the span");
        return;
    case refusal_kind::not_option:
        print_quoted(words[r.word]);
        fputs(" is not an option of " FEREGTOOL_NAME, stderr);
        // Where the span goes, it stands where options do.
        if (r.why == nullptr || r.why[0] != '\0')
            fprintf(stderr, "; options go %s", r.why != nullptr ? r.why : "before the span");
        return;
    case refusal_kind::word:
        break;
    }
    if (r.keyword != nullptr)
        fprintf(stderr, "%s: ", r.keyword);
    if (r.expected != nullptr)
        fprintf(stderr, "%s ", r.expected);
    print_quoted(words[r.word]);
    // With why nullptr, expected "register", word "4O" and decimal 0, this prints 'register "4O"
    // is not a hexadecimal number'.
    if (r.why == nullptr && r.expected != nullptr) {
        fprintf(stderr, " is not a %s number", r.decimal ? "decimal" : "hexadecimal");
    } else {
        fprintf(stderr, " %s", r.why);
        if (r.map != nullptr) {
            fputc(' ', stderr);
            text_print_path(r.map);
        }
    }
    // Only the word kind reaches here, so only it can carry a hint.
    if (r.hint != nullptr)
        fprintf(stderr, "; %s", r.hint);
}
