/*
 * Prints to standard error why a step's words were refused, and never ends the line. print_quoted
 * shows one word in double quotes: control sequences, quotes and backslashes become \xHH, and
 * printable characters go out whole through text_put. print_refusal picks a message by the
 * refusal's kind. For a word refusal it builds keyword, expected, the quoted word, then the reason
 * with the map's path, then an optional hint.
 */
#include "refusal.h"

#include <cstdio>
#include <cstring>

#include "text_lines.h"

// A word as given, in double quotes; bytes that a terminal could take for a
// command are shown as \xHH.
void print_quoted(const char *word)
{
    // As a file's name is shown (text_escaped), and its quotes escaped too;
    // a printable character, whole, as it is.
    fputc('"', stderr);
    size_t length = strlen(word);
    for (size_t i = 0; i < length;) {
        size_t escaped = text_control_length(word + i, length - i);
        if (escaped == 0 && word[i] != '"' && word[i] != '\\') {
            // A byte of 0x80 or more goes out with the length text_utf8_length gives it, so a
            // multibyte character is written in one piece.
            size_t whole = static_cast<unsigned char>(word[i]) < 0x80
                               ? 1
                               : text_utf8_length(word + i, length - i);
            text_put(word + i, whole);
            i += whole;
            continue;
        }
        // A nonzero count from text_control_length escapes that many bytes; a lone quote or
        // backslash escapes just one.
        for (size_t end = i + (escaped != 0 ? escaped : 1); i < end; i++)
            fprintf(stderr, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(word[i])));
    }
    fputc('"', stderr);
}

void print_refusal(const char *const *words, const refusal &r)
{
    switch (r.kind) {
    // No word is shown, since read_step sets r.word to the count of words, one past the last.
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
    // With no reason text, the word failed as a number: expected "mask" and word "zz" print mask
    // "zz" is not a hexadecimal number.
    if (r.why == nullptr && r.expected != nullptr) {
        fprintf(stderr, " is not a %s number", r.decimal ? "decimal" : "hexadecimal");
    } else {
        fprintf(stderr, " %s", r.why);
        if (r.map != nullptr) {
            fputc(' ', stderr);
            text_print_path(r.map);
        }
    }
    if (r.hint != nullptr)
        fprintf(stderr, "; %s", r.hint);
}
