#!/usr/bin/env python3
"""The rows of a script that times its two sides in rounds (hyperfine's
JSON, KIND-N.json for round N, the sides swapped in every odd round): for
each row the median round, both sides' means and their ratio against its
target. Exits 1 when a row misses.

usage: rounds.py ROUNDS KIND:WHAT:AGAINST:TARGET..."""

import json
import sys


def median_round(kind, rounds):
    """The round whose ratio of the row's first side to its second is the
    median one: both sides' means in that round, and their ratio. A round
    that ran the second side first keeps its order in the JSON file."""
    each = []
    for i in range(rounds):
        with open(f"{kind}-{i}.json", encoding="utf-8") as f:
            a, b = (r["mean"] for r in json.load(f)["results"])
        if i % 2:
            a, b = b, a
        each.append((a, b, a / b))
    return sorted(each, key=lambda m: m[2])[(rounds - 1) // 2]


def main(argv):
    rounds = int(argv[1])
    ok = True
    for given in argv[2:]:
        kind, what, against, target = given.split(":")
        a, b, ratio = median_round(kind, rounds)
        met = ratio <= float(target)
        ok = ok and met
        print(f"  {what:40} {a * 1000:9.3f} ms")
        print(f"  {against:40} {b * 1000:9.3f} ms: {ratio:5.2f} x (target: at most {target})"
              f"{'' if met else ' MISSED'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
