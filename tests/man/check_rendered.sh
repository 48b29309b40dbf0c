#!/usr/bin/env bash
# Renders a manual page as man shows it on an 80-column terminal (Debian's
# man, through groff) and checks what groff lays out differently from
# mandoc: no line is wider than the terminal, the attribute table keeps its
# columns apart, every quote closes before the next one opens and around
# the words meant, and a one-line example stays on one line.
# usage: check_rendered.sh MAN PAGE COMMAND   (COMMAND: the name the page is of)
set -u
man=$1 page=$2 command=$3
. "$(dirname "$0")/../check.sh"
export LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat

text=$("$man" -l "$page" 2>&1 | col -bx)
check "renders" "$([ -n "$text" ] && grep -c '^NAME$' <<<"$text")" 1

wide=$(while IFS= read -r line; do [ ${#line} -le 80 ] || echo "${#line}: $line"; done <<<"$text")
check "no line wider than 80 columns" "$(grep -c . <<<"$wide")" 0
[ -z "$wide" ] || sed 's/^/  /' <<<"$wide"

# Each row of the attribute table: the attribute, what it means and the
# first words of what the map does, each in its column.
while IFS='|' read -r attribute means does; do
    check "table row $attribute: columns apart" \
        "$(grep -cE "^ +$attribute +$means +$does( |$)" <<<"$text")" 1
done <<'ROWS'
attribute|means|with the map
volatile|the chip changes it|compare neither
volatile \(field\)|the chip changes it|compare leaves
rclr|a read clears it|dump shows
ro|it cannot be written|a write, a
w1c \(field\)|writing 1 clears it|a modify writes
ROWS

# The text as one line: words broken at a line's end joined again.
flat=$(sed -e 's/‐$//' <<<"$text" | tr '\n' '\r' | sed -e 's/\([[:alpha:]]\)\r *\([[:lower:]]\)/\1\2/g' |
    tr '\r' ' ' | tr -s ' ')
# The quotes alone, each pair taken out from the innermost: none is left.
unbalanced=$(grep -o '[‘’“”]' <<<"$flat" | tr -d '\n' | sed -e ':a' -e 's/‘’//g; s/“”//g; ta')
check "every quote is closed" "$unbalanced" ""
for quoted in "a range as ‘First=’ and ‘Last=’, a file" \
    "line of the run (with its ‘FE FIELDS’ line, with a map) and the summary"; do
    check "quotes: $quoted" "$(grep -cF -- "$quoted" <<<"$flat")" 1
done

example="\$ $command 1 3 -fe_reg_wait 40 01 01 1s 2>/dev/null || echo \"no sync\""
check "one line: $example" "$(grep -cxE " +$(sed 's/[$.|]/\\&/g' <<<"$example")" <<<"$text")" 1
check_summary
