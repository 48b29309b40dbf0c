// The one reading of words into a step, for the command line and for each
// line of a sequence file alike: an operation's keyword, then its operands.
#ifndef READ_STEP_H
#define READ_STEP_H

#include "refusal.h"
#include "register_map.h"
#include "step.h"
#include "text_lines.h"

// Reads words[0], an operation's keyword, and its operands from the words
// after it (count words in all) into *s, with map (nullptr for none) for
// names, and makes the operation's checks. Returns how many words it took;
// words after those are the caller's to judge. Or returns -1 with *why,
// whose word indexes words, having left *s as it was.
int read_step(const char *const *words, int count, const register_map *map, step *s, refusal *why);

// Refuses the first of words (count of them) that stands for an option of
// the tool where none goes: an option (--json, -h, /?), or any other word
// that begins with --, which a user may have meant as one; where says
// where options go (nullptr: before the span). Returns 0, or -1 with *why,
// whose word indexes words.
int refuse_options(const char *const *words, int count, const char *where, refusal *why);

// Reads the set that a compare or a load step names, and refuses what map
// (nullptr for none) forbids of the step, before the card; named_at is the line of the
// sequence that the step stands in, which goes before each message, or
// none for the command line. Returns 0, or -1 having said on standard
// error what was wrong, or set_is_standard_input (register_set.h), having
// said nothing, for a step of a sequence whose set is standard input.
int read_step_files(step *s, const register_map *map, const text_place &named_at);

// Says on standard error what an accepted step does that its words may not
// have meant: a write of a value wider than a byte writes only its low
// byte. sequence is the file the step stands in, or nullptr.
void say_step_notes(const step &s, const char *sequence);

// The notes of say_step_notes, each an operation's (its row's notes): a
// write's value wider than a byte; a modify's value or mask wider than a
// byte, or a mask that changes no bit.
void write_notes(const step &s, const char *sequence);
void modify_notes(const step &s, const char *sequence);

#endif
