// Why words were refused, on the command line or on a line of a sequence
// file: the word at fault and what was expected there, or what is missing.
#ifndef REFUSAL_H
#define REFUSAL_H

#include <cstdint>

enum class refusal_kind : uint8_t {
    word,            // a word is wrong: word, expected, why, map
    not_operation,   // a word is not an operation's keyword: word
    option,          // an option of the tool stands after the span: word, why
    not_option,      // a word that begins with -- and is no option of the tool: word, why
                     // (where options go; "" where the span goes, where they do)
    missing,         // an operand or an argument is missing: expected, keyword
    extra,           // a word after the operands, where none may stand: word, keyword
    range_backwards, // a range's last register is below its first: keyword
    range_too_long   // a range of more than 65,536 registers: keyword
};

struct refusal {
    refusal_kind kind;
    int word;             // the word refused, as an index into the words
    const char *expected; // what was expected there: "register", "mask", "operation"
    const char *why;      // what is wrong with it; nullptr: it is not a number. Of
                          // an option: where options go; nullptr: before the span
    const char *map;      // the map's name, which ends the reason; nullptr for none
    const char *keyword;  // the operation that a missing operand or a range is
                          // of; of a word, the operation it is refused in, or nullptr
    int decimal;          // a number refused was to be decimal (span, channel)
    const char *hint;     // after the reason and "; ": what was likely meant, or nullptr
};

// Puts on standard error what r says of words, without the tool's name
// before it or a line end after it: 'register "4O" is not a hexadecimal
// number', '-fe_reg_modify: missing mask'. A word's control bytes are shown
// as \xHH.
void print_refusal(const char *const *words, const refusal &r);

// Puts word on standard error in double quotes, as a refusal shows it.
void print_quoted(const char *word);

#endif
