#!/usr/bin/env bash
# Drives the bash completion as bash does, and checks what it offers at
# each position of a command line.
# usage: check_completion.sh COMPLETION_SCRIPT
set -u
# shellcheck source=/dev/null
source "$1"
passed=0 failed=0

check() { # WANT LINE...: LINE is the words typed, the last one being completed
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _feregtool feregtool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    # bash sorts what it shows; the order offered does not matter.
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
    local words
    read -ra words <<<"$want"
    want=$(printf '%s\n' "${words[@]}" | sort | paste -sd ' ')
    if [ "$got" = "$want" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL after '$*': offers '$got', want '$want'"
    fi
}

# Registered for feregtool and feregtool-sim, with no fallback to file names.
for command in feregtool feregtool-sim; do
    got=$(complete -p $command)
    if [ "$got" = "complete -F _feregtool $command" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL registration for $command: $got"
    fi
done

check "" feregtool ""
check "" feregtool "-"
check "" feregtool "-1"
check "--help --version --map --backup --dry-run --json" feregtool "--"
check "--version" feregtool "--v"
check "" feregtool 1 "--"
check "" feregtool 1 ""
all="-fe_reg_read -fe_reg_write -fe_reg_dump -fe_reg_modify -fe_reg_save -fe_reg_compare -fe_reg_load"
all+=" -fe_reg_verify -fe_reg_wait -fe_reg_watch -fe_reg_diff -fe_reg_run"
check "$all" feregtool 1 3 ""
check "$all" feregtool-sim 1 3 ""
check "$all" feregtool 1 3 "-"
check "$all" feregtool 1 3 "-fe_reg_"
check "-fe_reg_read -fe_reg_run" feregtool 1 3 "-fe_reg_r"
check "-fe_reg_write -fe_reg_wait -fe_reg_watch" feregtool 1 3 "-fe_reg_w"
check "-fe_reg_dump -fe_reg_diff" feregtool 1 3 "-fe_reg_d"
check "-fe_reg_modify" feregtool 1 3 "-fe_reg_m"
check "-fe_reg_save" feregtool 1 3 "-fe_reg_s"
check "-fe_reg_compare" feregtool 1 3 "-fe_reg_c"
check "-fe_reg_load" feregtool 1 3 "-fe_reg_l"
check "-fe_reg_verify" feregtool 1 3 "-fe_reg_v"
check "-fe_reg_wait -fe_reg_watch" feregtool 1 3 "-fe_reg_wa"
check "" feregtool 1 3 "-FE"
check "" feregtool 1 3 "x"
check "" feregtool 1 3 "--"
check "" feregtool 1 3 -fe_reg_read ""
check "" feregtool 1 3 -fe_reg_read "-"
check "" feregtool 1 3 -fe_reg_write 20 ""
check "" feregtool 1 3 -fe_reg_write 20 5 ""
check "" feregtool 1 3 -fe_reg_dump 0 ""
check "" feregtool 1 3 -fe_reg_modify 20 1 ""
check "" feregtool 1 3 -fe_reg_save 0 ""
check "" feregtool 1 3 -fe_reg_verify 30 ""

# After the keywords that read a register set: file names, as bash gives them.
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
mkdir "$files/sets"
touch "$files/lab.set" "$files/lab@set" "$files/sets/good.set"
cd "$files" || exit 1
check "lab.set lab@set" feregtool 1 3 -fe_reg_compare "lab"
check "lab.set lab@set" feregtool 1 3 -fe_reg_load "l"
check "sets" feregtool 1 3 -fe_reg_load "se"
check "sets/good.set" feregtool 1 3 -fe_reg_compare "sets/"
check "" feregtool 1 3 -fe_reg_compare lab.set ""
check "lab.set lab@set" feregtool 1 3 -fe_reg_run "lab"
check "" feregtool 1 3 -fe_reg_read "l"

# With a map: its file, then its register names where a register goes.
cat >fe.map <<'MAP'
# a map
0x001F LINE_STATUS volatile
    LOS[7]
    CODE[3:0] 0=none 1=hdb3
0x0020 EQ_CTRL   # equalizer
    LOOP[4]
    EQ[1:0] 0=short 1=Medium volatile 0x2=long # 3 is not named
30 ALARM_LATCH rclr
    EQ[0] 1=seen
MAP
printf '0x40 CRLF_REG\r\n  BIT[0] 1=on\r\n' >crlf.map
check "fe.map" feregtool --map "fe"
check "fe.map" feregtool --map = "fe"
check "--map" feregtool "--m"
check "" feregtool --map fe.map ""
check "--decode --reset-set --help --version --backup --dry-run --json" feregtool --map fe.map "--"
# --dry-run, --json and --map, before the span, in any order.
check "--help --version --map --backup --json" feregtool --dry-run "--"
check "--decode --help --version --backup --json" feregtool --dry-run --map fe.map "--"
check "--decode --help --version --backup" feregtool --json --dry-run --map fe.map "--"
check "lab.set lab@set" feregtool --backup "la"
check "lab.set lab@set" feregtool --map fe.map --backup "la"
check "fe.map" feregtool --json --map "fe"
check "LINE_STATUS EQ_CTRL ALARM_LATCH" feregtool --map fe.map --json 1 3 -fe_reg_read ""
check "lab.set lab@set" feregtool --json --map fe.map --decode "la"
check "fe.map" feregtool --dry-run --map "fe"
check "$all" feregtool --dry-run 1 3 ""
check "$all" feregtool --map fe.map --dry-run 1 3 ""
check "LINE_STATUS EQ_CTRL ALARM_LATCH" feregtool --dry-run --map=fe.map 1 3 -fe_reg_read ""
check "EQ_CTRL.LOOP EQ_CTRL.EQ" feregtool --map fe.map --dry-run 1 3 -fe_reg_modify "EQ_CTRL."
check "lab.set lab@set" feregtool --dry-run 1 3 -fe_reg_run "la"
check "lab.set lab@set" feregtool --map fe.map --decode "la"
check "$all" feregtool --map fe.map 1 3 ""
check "LINE_STATUS EQ_CTRL ALARM_LATCH" feregtool --map fe.map 1 3 -fe_reg_read ""
check "EQ_CTRL" feregtool --map=fe.map 1 3 -fe_reg_write "E"
check "EQ_CTRL" feregtool --map = fe.map 1 3 -fe_reg_dump "E"
check "ALARM_LATCH" feregtool --map fe.map 1 3 -fe_reg_save 0 "A"
check "EQ_CTRL.LOOP EQ_CTRL.EQ" feregtool --map fe.map 1 3 -fe_reg_modify "EQ_CTRL."
check "eq_ctrl.EQ" feregtool --map fe.map 1 3 -fe_reg_verify "eq_ctrl.E"
check "" feregtool --map fe.map 1 3 -fe_reg_read "EQ_CTRL."
check "EQ_CTRL.EQ" feregtool --map fe.map 1 3 -fe_reg_wait "EQ_CTRL.E"
check "ALARM_LATCH" feregtool --map fe.map 1 3 -fe_reg_watch 1f "AL"
check "" feregtool --map fe.map 1 3 -fe_reg_watch 1f 30 ""
check "" feregtool 1 3 -fe_reg_wait 20 ""
check "" feregtool --map fe.map 1 3 -fe_reg_write 20 ""
check "lab.set lab@set" feregtool --map fe.map 1 3 -fe_reg_compare "la"
check "CRLF_REG" feregtool --map crlf.map 1 3 -fe_reg_read ""
check "crlf_reg.BIT" feregtool --map crlf.map 1 3 -fe_reg_modify "crlf_reg."
check "" feregtool --map nowhere.map 1 3 -fe_reg_read ""
check "" feregtool 1 3 -fe_reg_read "L"

# Names match in any case, as on the command line: a prefix typed in any
# case is offered the names as the map writes them, and bash puts them in
# its place.
check "LINE_STATUS" feregtool --map fe.map 1 3 -fe_reg_read "line_"
check "LINE_STATUS" feregtool --map fe.map 1 3 -fe_reg_write "Line_S"
check "EQ_CTRL" feregtool --map=fe.map 1 3 -fe_reg_watch 1f "e"
check "ALARM_LATCH" feregtool --map fe.map 1 3 -fe_reg_dump 1f "alarm_l"
check "$all" feregtool 1 1-4,9 ""
check "ALARM_LATCH" feregtool --map fe.map 1-2 3 -fe_reg_diff 1f "alarm_l"
check "" feregtool --map fe.map 1 3 -fe_reg_read "line_x"
check "CRLF_REG" feregtool --map crlf.map 1 3 -fe_reg_read "crlf"
check "EQ_CTRL.LOOP" feregtool --map fe.map 1 3 -fe_reg_modify "EQ_CTRL.lo"
check "eq_ctrl.LOOP eq_ctrl.EQ" feregtool --map fe.map 1 3 -fe_reg_wait "eq_ctrl."
check "eq_ctrl.EQ" feregtool --map fe.map 1 3 -fe_reg_verify "eq_ctrl.e"
check "" feregtool --map fe.map 1 3 -fe_reg_verify "eq_ctrl.x"
# After REG.FIELD, for modify, verify and wait: the field's value names,
# those of that register's field alone.
check "short Medium long" feregtool --map fe.map 1 3 -fe_reg_modify EQ_CTRL.EQ ""
check "Medium" feregtool --map fe.map 1 3 -fe_reg_verify eq_ctrl.eq "m"
check "long" feregtool --map fe.map --dry-run 1 3 -fe_reg_wait EQ_CTRL.EQ "LO"
check "none hdb3" feregtool --map fe.map 1 3 -fe_reg_wait line_status.code ""
check "seen" feregtool --map fe.map 1 3 -fe_reg_modify ALARM_LATCH.EQ ""
check "on" feregtool --map crlf.map 1 3 -fe_reg_modify crlf_reg.bit ""
check "" feregtool --map fe.map 1 3 -fe_reg_modify EQ_CTRL.LOOP ""
check "" feregtool --map fe.map 1 3 -fe_reg_modify EQ_CTRL.NONE ""
check "" feregtool --map fe.map 1 3 -fe_reg_modify EQ_CTRL ""
check "" feregtool --map fe.map 1 3 -fe_reg_modify EQ_CTRL.EQ "x"
check "" feregtool --map fe.map 1 3 -fe_reg_wait EQ_CTRL.EQ long ""
check "" feregtool --map fe.map 1 3 -fe_reg_read EQ_CTRL.EQ ""
check "" feregtool --map fe.map 1 3 -fe_reg_write EQ_CTRL.EQ ""
check "" feregtool 1 3 -fe_reg_modify EQ_CTRL.EQ ""

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
