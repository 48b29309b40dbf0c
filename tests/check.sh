# Sourced by the shell tests: check WHAT GOT WANT counts and reports one
# comparison, skip WHAT WHY one that this target cannot make; check_summary
# prints the closing count line and ends the test with its status.
passed=0 failed=0 skipped=0

check() { # WHAT GOT WANT
    if [ "$2" = "$3" ]; then
        passed=$((passed + 1))
        echo "ok   $1"
    else
        failed=$((failed + 1))
        echo "FAIL $1"
        echo "  got:  $(printf '%q' "$2")"
        echo "  want: $(printf '%q' "$3")"
    fi
}

skip() { # WHAT WHY
    skipped=$((skipped + 1))
    echo "skip $1  ($2)"
}

check_summary() {
    echo "$passed passed, $failed failed$([ $skipped -eq 0 ] || echo ", $skipped skipped")"
    [ "$failed" -eq 0 ]
    exit
}
