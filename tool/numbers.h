// The two conversions of command-line numbers. A number is the whole
// argument: optional white space, the number, optional white space, and
// nothing else, so that a typing mistake never reaches the card.
#ifndef NUMBERS_H
#define NUMBERS_H

#include <cstdint>

// The value of a hexadecimal digit of either case, or -1.
int hex_digit(char c);

// Span and channel: an optional sign and decimal digits. Out of range
// saturates at the 32-bit signed bounds. Returns 1 with *value set, or 0
// with *value set to 0 when the argument is not such a number.
int decimal_number(const char *text, int32_t *value);

// Register and value, as "%x" reads them: an optional sign, an optional 0x
// or 0X followed by a digit, hexadecimal digits of either case. A negative
// number wraps modulo 2^32; a magnitude beyond 32 bits gives 0xFFFFFFFF.
// Returns 1 with *value set, or 0 with *value set to 0 when the argument is
// not such a number.
int hex_number(const char *text, uint32_t *value);

// A duration: decimal digits, then at once ms or s, and nothing else
// (250ms, 5s). Returns 1 with *ms set, -1 for more than 24 hours, or 0
// when the argument is not such a duration.
int duration_ms(const char *text, uint32_t *ms);

#endif
