"""Many channels in one run: span and channel lists, each channel opened,
run and closed in turn, its results under its FE CHANNEL line, its lines on
standard error naming it, FE CHANNELS at the end; a run that writes stops
at its first channel that fails; a diff compares the channels. The
simulated card has channels 1 to 31: 32 is a channel whose open fails."""

import json
import os
import re
import signal

import json_check
from cases import (NEW_USAGE, OPEN_FAILED, Case, closed, lost, opened, read_line, read_trace, refusal,
                   write_line, write_trace)
from door_cases import interrupt_when, slow
from map_cases import FE_MAP
from time_cases import setup


def channel(span, chan):
    return f"\nFE CHANNEL Span={span} Chan={chan}\n".encode()


def channels(count, done, failed=0, unexpected=0):
    return f"\nFE CHANNELS Channels={count} Done={done} Failed={failed} Unexpected={unexpected}\n".encode()


def on(span, chan, *lines):
    """A channel's line on standard error."""
    return b"".join(f"span {span} chan {chan}: ".encode() + line for line in lines)


def open_refused(span, chan):
    return on(span, chan, f"feregtool: span {span} channel {chan} could not be opened (-1)\n".encode())


def read_on(span, chan, reg, data=0):
    return [opened(span, chan), read_trace(span, chan, reg, 0, data), closed(span, chan)]


def refused_list(what, word, why, args=None):
    """A list refused: the usage line, the word named, no library call."""
    return Case(f"{what} {word!r} refused", args or (["1", word] if what == "channel" else [word, "3"]) +
                ["-fe_reg_read", "1f"],
                out=NEW_USAGE, err=refusal(f'{what} "{word}" {why}'), status=2, trace=[])


NOT_LIST = "is not a decimal number or a list of numbers and ranges (1-4,9)"

SET_20 = {"golden.set": b"20 00\n21 00\n"}

DIFF_SETUP = [["1", "2", "-fe_reg_write", "21", "7"], ["1", "4", "-fe_reg_write", "22", "80"],
              ["1", "4", "-fe_reg_write", "1f", "1"]]

CHANNEL_CASES = [
    Case("a read on three channels: one open, read and close each, in order", ["1", "1-3", "-fe_reg_read", "1f"],
         before=[["1", "2", "-fe_reg_write", "1f", "82"]],
         out=channel(1, 1) + read_line(0x1F, 0) + channel(1, 2) + read_line(0x1F, 0x82) + channel(1, 3) +
         read_line(0x1F, 0) + channels(3, 3),
         trace=read_on(1, 1, 0x1F) + read_on(1, 2, 0x1F, 0x82) + read_on(1, 3, 0x1F)),
    Case("spans outer, channels inner, each list in the order written", ["2,1", "5,3-4", "-fe_reg_read", "1f"],
         out=b"".join(channel(s, c) + read_line(0x1F, 0) for s in (2, 1) for c in (5, 3, 4)) + channels(6, 6),
         trace=[line for s in (2, 1) for c in (5, 3, 4) for line in read_on(s, c, 0x1F)]),
    Case("a range of one channel is one channel, printed as ever", ["1", "3-3", "-fe_reg_read", "1f"],
         out=read_line(0x1F, 0), trace=read_on(1, 3, 0x1F)),
    Case("a read-only run goes on past a channel that cannot be opened, status 1",
         ["1", "30,32,31", "-fe_reg_read", "1f"],
         out=channel(1, 30) + read_line(0x1F, 0) + channel(1, 32) + OPEN_FAILED + channel(1, 31) +
         read_line(0x1F, 0) + channels(3, 2, 1),
         err=open_refused(1, 32), status=1,
         trace=read_on(1, 30, 0x1F) + ["open span=1 chan=32 -> -1"] + read_on(1, 31, 0x1F)),
    Case("a writing run stops at the channel that cannot be opened, and opens no later one",
         ["1", "30,32,31", "-fe_reg_write", "20", "5"],
         out=channel(1, 30) + write_line(0x20, 5) + channel(1, 32) + OPEN_FAILED + channels(3, 1, 1),
         err=open_refused(1, 32) + b"Error, stopped at span 1 chan 32, 1 of 3 channels done\n", status=1,
         trace=[opened(1, 30), write_trace(1, 30, 0x20, 5, 0), closed(1, 30), "open span=1 chan=32 -> -1"],
         after=[(["1", "31", "-fe_reg_read", "20"], read_line(0x20, 0))]),
    Case("a compare over four channels where two differ: status 3, the others done",
         ["1", "1-4", "-fe_reg_compare", "golden.set"], files=SET_20,
         before=[["1", "2", "-fe_reg_write", "21", "7"], ["1", "4", "-fe_reg_write", "20", "1"]],
         out=channel(1, 1) + b"\nFE COMPARE Registers=2 Differ=0 Unread=0\n" +
         channel(1, 2) + b"\nFE DIFF Reg=0x0021 File=00 Card=07\nFE COMPARE Registers=2 Differ=1 Unread=0\n" +
         channel(1, 3) + b"\nFE COMPARE Registers=2 Differ=0 Unread=0\n" +
         channel(1, 4) + b"\nFE DIFF Reg=0x0020 File=00 Card=01\nFE COMPARE Registers=2 Differ=1 Unread=0\n" +
         channels(4, 4, 0, 2),
         status=3),
    Case("a read that fails is said with its channel", ["1", "1-2", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_READ_STATUS": "-5"},
         out=channel(1, 1) + channel(1, 2) + channels(2, 0, 2),
         err=on(1, 1, b"Error, velkaro_fe_reg_read failed -5\n") + on(1, 2, b"Error, velkaro_fe_reg_read failed -5\n"),
         status=1),
    Case("a sequence on each channel; a write that fails stops the run there",
         ["1", "1-3", "-fe_reg_run", "steps.seq"], files={"steps.seq": b"-fe_reg_read 1f\n-fe_reg_write 20 1\n"},
         env={"VELKARO_SIM_WRITE_STATUS": "-7"},
         out=channel(1, 1) + read_line(0x1F, 0) + write_line(0x20, 1) + channels(3, 0, 1),
         err=on(1, 1, b"Error, velkaro_fe_reg_write failed -7\n", b"Error, run stopped at steps.seq:2, 1 of 2 steps done\n") +
         b"Error, stopped at span 1 chan 1, 0 of 3 channels done\n",
         status=1,
         trace=[opened(1, 1), read_trace(1, 1, 0x1F, 0, 0), write_trace(1, 1, 0x20, 1, -7), closed(1, 1)]),
    Case("a dry run plans each channel under its line and touches no card",
         ["--dry-run", "1", "2,3", "-fe_reg_dump", "0", "f"],
         out=b"".join(channel(1, c) + b"FE PLAN Step=1 -fe_reg_dump First=0x0000 Last=0x000F\n" for c in (2, 3)),
         trace=[]),
    Case("a diff: the registers whose bytes differ, a column for each channel", ["1", "1-4", "-fe_reg_diff", "1f", "22"],
         before=DIFF_SETUP,
         out=b"\nFE DIFF First=0x001F Last=0x0022 Channels=4 Differ=3\n"
             b"        1/1 1/2 1/3 1/4\n"
             b"0x001F:  00  00  00  01\n"
             b"0x0021:  00  07  00  00\n"
             b"0x0022:  00  00  00  80\n" + channels(4, 4),
         status=3,
         trace=[line for c in (1, 2, 3, 4) for line in
                [opened(1, c)] + [read_trace(1, c, r, 0, {(2, 0x21): 7, (4, 0x22): 0x80, (4, 0x1F): 1}.get((c, r), 0))
                                  for r in range(0x1F, 0x23)] + [closed(1, c)]]),
    Case("a diff with the map: volatile bits not compared, rclr not read, names shown",
         ["--map", "fe.map", "1", "1-4", "-fe_reg_diff", "1f", "30"], files={"fe.map": FE_MAP},
         before=DIFF_SETUP + [["1", "3", "-fe_reg_write", "20", "2"]],
         out=b"\nFE DIFF First=0x001F Last=0x0030 Channels=4 Differ=3\n"
             b"        1/1 1/2 1/3 1/4\n"
             b"0x0020:  00  00  02  00 EQ_CTRL\n"
             b"0x0021:  00  07  00  00\n"
             b"0x0022:  00  00  00  80\n" + channels(4, 4),
         status=3,
         verify=lambda work: [] if not any("reg=0x00000030" in line for line in open(os.path.join(work, "trace")))
         else ["the rclr register was read"]),
    Case("a diff where every channel agrees: status 0, the heading alone", ["1", "5,9", "-fe_reg_diff", "0", "3"],
         out=b"\nFE DIFF First=0x0000 Last=0x0003 Channels=2 Differ=0\n" + channels(2, 2)),
    Case("a diff over a channel that cannot be opened: its column --, status 1",
         ["1", "31-32", "-fe_reg_diff", "21", "22"], before=[["1", "31", "-fe_reg_write", "21", "3"]],
         out=b"\nFE DIFF First=0x0021 Last=0x0022 Channels=2 Differ=0\n" + channels(2, 1, 1),
         err=open_refused(1, 32), status=1,
         trace=[opened(1, 31), read_trace(1, 31, 0x21, 0, 3), read_trace(1, 31, 0x22, 0, 0), closed(1, 31),
                "open span=1 chan=32 -> -1"]),
    Case("a diff of two channels that can be read and one that cannot",
         ["1", "30-32", "-fe_reg_diff", "21", "21"], before=[["1", "31", "-fe_reg_write", "21", "3"]],
         out=b"\nFE DIFF First=0x0021 Last=0x0021 Channels=3 Differ=1\n"
             b"        1/30 1/31 1/32\n"
             b"0x0021:   00   03   --\n" + channels(3, 2, 1),
         err=open_refused(1, 32), status=1),
    Case("JSON: each object names its channel; the counts end the run",
         ["--json", "1", "2,32", "-fe_reg_read", "1f"],
         out=b'{"type":"read","span":1,"chan":2,"reg":31,"data":0}\n'
             b'{"type":"error","function":"open","span":1,"chan":32}\n'
             b'{"type":"channels","channels":2,"done":1,"failed":1,"unexpected":0}\n',
         err=on(1, 32, OPEN_FAILED) + open_refused(1, 32), status=1),
    Case("JSON: a diff, each channel's byte", ["--json", "1", "1-2", "-fe_reg_diff", "21", "22"],
         before=[["1", "2", "-fe_reg_write", "21", "7"]],
         out=b'{"type":"channel_diff","first":33,"last":34,"channels":2,"differ":1}\n'
             b'{"type":"diff","reg":33,"channels":[{"span":1,"chan":1,"data":0},{"span":1,"chan":2,"data":7}]}\n'
             b'{"type":"channels","channels":2,"done":2,"failed":0,"unexpected":0}\n',
         status=3),
    Case("JSON: a diff with a read that failed and a channel not opened", ["--json", "1", "31-32", "-fe_reg_diff", "21", "21"],
         env={"VELKARO_SIM_READ_STATUS": "-5"},
         out=b'{"type":"channel_diff","first":33,"last":33,"channels":2,"differ":0}\n'
             b'{"type":"channels","channels":2,"done":0,"failed":2,"unexpected":0}\n',
         err=on(1, 31, b"Error, velkaro_fe_reg_read failed -5\n") + open_refused(1, 32), status=1),
    Case("JSON: a sequence's objects carry their step, the next channel's and the counts none",
         ["--json", "1", "3,32,4", "-fe_reg_run", "x.seq"], files={"x.seq": b"-fe_reg_read 20\n-fe_reg_read 21\n"},
         out=b'{"type":"read","span":1,"chan":3,"step":1,"reg":32,"data":0}\n'
             b'{"type":"read","span":1,"chan":3,"step":2,"reg":33,"data":0}\n'
             b'{"type":"error","function":"open","span":1,"chan":32}\n'
             b'{"type":"read","span":1,"chan":4,"step":1,"reg":32,"data":0}\n'
             b'{"type":"read","span":1,"chan":4,"step":2,"reg":33,"data":0}\n'
             b'{"type":"channels","channels":3,"done":2,"failed":1,"unexpected":0}\n',
         err=on(1, 32, OPEN_FAILED) + open_refused(1, 32), status=1),
    Case("JSON: a dry run's plans name their channels", ["--json", "--dry-run", "1", "1,2", "-fe_reg_read", "1f"],
         out=b''.join(b'{"type":"plan","span":1,"chan":%d,"step":1,"operation":"-fe_reg_read","reg":31}\n' % c
                      for c in (1, 2)),
         trace=[]),
]

# Output lost: no channel is opened whose results nobody would see.
CHANNEL_CASES += [
    Case(f"output {how}{' in JSON' if json else ''}: no channel opened", (["--json"] if json else []) +
         ["1", "1-3", "-fe_reg_write", "20", "1"], stdout=how, err=lost(why), status=1, trace=[],
         needs=("posix",) if how == "gone" else ())
    for how, why in (("full", "No space left on device"), ("gone", "Broken pipe")) for json in (False, True)
]

# Lists refused before the card, naming the word.
REFUSED_CASES = [
    refused_list("channel", "1-0", "has a range that ends before it begins"),
    refused_list("channel", "3,3", "names a channel twice"),
    refused_list("span", "1,2,1", "names a span twice"),
    refused_list("channel", "1-2000", "makes more than 1024 span and channel pairs"),
    refused_list("channel", "1-32", "makes more than 1024 span and channel pairs", ["1-33", "1-32", "-fe_reg_read", "1f"]),
    refused_list("channel", "99999999999-99999999999", NOT_LIST),
] + [refused_list("channel", word, NOT_LIST) for word in ("1-", ",1", "1,", "1,,2", "0x1-3", "1-3-5", "-1-3")] + [
    Case("a watch over several channels refused", ["1", "1-2", "-fe_reg_watch", "0", "f", "1s"],
         out=NEW_USAGE, err=refusal('channel "1-2" names several channels, and a watch takes one'), status=2,
         trace=[]),
    Case("a sequence that ends in a watch until interrupted, over several channels, refused",
         ["1-2", "3", "-fe_reg_run", "w.seq"], files={"w.seq": b"-fe_reg_read 1f\n-fe_reg_watch 0 f 0s\n"},
         out=NEW_USAGE, err=refusal('span "1-2" names several channels, and a sequence that ends in a watch '
                                    'until interrupted takes one'), status=2, trace=[]),
    Case("a sequence with a watch of a set time runs on each channel", [], check=lambda runner, work:
         watch_on_each_channel(runner, work)),
    Case("a diff over one channel refused", ["1", "3", "-fe_reg_diff", "0"],
         out=NEW_USAGE, err=refusal('"-fe_reg_diff" compares two channels or more: give span or chan as a list'),
         status=2, trace=[]),
    Case("a diff in a sequence refused", ["1", "1-2", "-fe_reg_run", "d.seq"], files={"d.seq": b"-fe_reg_diff 0\n"},
         err=b'feregtool: d.seq:1: "-fe_reg_diff" cannot stand in a sequence\n', status=2, trace=[]),
    Case("a single number keeps its rules: a sign reaches the open", ["-3", "+2", "-fe_reg_read", "1f"],
         out=OPEN_FAILED, err=b"feregtool: span -3 channel 2 could not be opened (-1)\n", status=1,
         trace=["open span=-3 chan=2 -> -1"]),
]


def watch_on_each_channel(runner, work):
    """A watch of a set time is a step like any: each channel watches in
    turn (how many sweeps fit its time depends on the machine)."""
    _, env, _ = setup(runner, work)
    with open(os.path.join(work, "w.seq"), "wb") as f:
        f.write(b"-fe_reg_watch 0 0 1ms 1ms\n")
    out, err, status = runner.run(["1", "1-2", "-fe_reg_run", "w.seq"], env, cwd=work)
    one = rb"\nFE CHANNEL Span=1 Chan=%d\n\n {9}0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F\n" \
          rb"0x0000: 00\nFE WATCH Registers=1 Sweeps=\d+ Changes=0\n"
    want = one % 1 + one % 2 + re.escape(channels(2, 2))
    if re.fullmatch(want, out.replace(b"\r\n", b"\n")) is None or (err, status) != (b"", 0):
        return [f"{out!r} {err!r} status {status}"]
    return []


def interrupted_during_a_wait(runner, work):
    """Ctrl-C during the first channel's wait: the wait ends as it ends when
    interrupted, the run stops there with status 3, and no later channel is
    opened."""
    trace, env, _ = setup(runner, work)
    came, out, err, status, _, lines = interrupt_when(
        runner, work, ["1", "1-3", "-fe_reg_wait", "20", "1", "1", "120s", "2s"], trace, env, 1, signal.SIGINT)
    problems = [] if came else ["the wait never read"]
    want_out = channel(1, 1) + read_line(0x20, 0) + channels(3, 1, 0, 1)
    if out.replace(b"\r\n", b"\n") != want_out or status != 3:
        problems.append(f"stdout {out!r}, status {status}")
    if re.fullmatch(rb"span 1 chan 1: Error, wait Reg=0x0020 Data=00 Expected=01 Mask=01 after \d+ ms\r?\n"
                    rb"Error, stopped at span 1 chan 1, 1 of 3 channels done\r?\n", err) is None:
        problems.append(f"stderr {err!r}")
    if not lines or lines[0] != opened(1, 1) or lines[-1] != closed(1, 1) or any(
            line.startswith("open") for line in lines[1:]):
        problems.append(f"trace {lines}")
    return problems


def a_diff_interrupted(runner, work):
    """Ctrl-C in the second channel of a diff: no table (it would lack the
    channels not read), the count, the channel cut where it was, status 3,
    and no later channel opened."""
    trace, env, _ = setup(runner, work)
    env.update(slow(runner))
    came, out, err, status, _, lines = interrupt_when(
        runner, work, ["1", "1-5", "-fe_reg_diff", "0", "ff"], trace, env, 256 + 20, signal.SIGINT)
    problems = [] if came else ["the diff never reached its second channel"]
    if out.replace(b"\r\n", b"\n") != channels(5, 2, 0, 1) or status != 3:
        problems.append(f"stdout {out!r}, status {status}")
    if re.fullmatch(rb"span 1 chan 2: Error, -fe_reg_diff interrupted before Reg=0x00[0-9A-F]{2}, \d+ of 256 "
                    rb"registers done\r?\nError, stopped at span 1 chan 2, 2 of 5 channels done\r?\n", err) is None:
        problems.append(f"stderr {err!r}")
    if [line for line in lines if line.startswith("open")] != [opened(1, 1), opened(1, 2)] or lines[-1] != closed(1, 2):
        problems.append(f"trace: {[line for line in lines if not line.startswith('fe_reg')]}")
    return problems


def json_objects_validate(runner, work):
    """Every object of a run over channels, of each kind, validates against
    the schema, and names the channel whose FE CHANNEL line the text has."""
    trace, env, quiet = setup(runner, work, map_file=True)
    with open(os.path.join(work, "golden.set"), "wb") as f:
        f.write(b"20 00\n")
    runner.run(["1", "2", "-fe_reg_write", "20", "3"], quiet, cwd=work)
    problems = []
    for args in (["1", "1-2", "-fe_reg_compare", "golden.set"], ["1", "1-2", "-fe_reg_dump", "1e", "21"],
                 ["1", "1,32", "-fe_reg_write", "21", "1"], ["1", "1-3", "-fe_reg_diff", "1f", "31"]):
        out, err, status = runner.run(["--json", "--map", "fe.map"] + args, quiet, cwd=work)
        objects = [json.loads(line) for line in out.decode().splitlines()]
        for o in objects:
            problems += [f"{args}: {o} does not validate: {e.message}"
                         for e in json_check.validator().iter_errors(o)]
        if not objects or objects[-1]["type"] != "channels":
            problems.append(f"{args}: no channels object last: {out!r}")
        text, _, _ = runner.run(["--map", "fe.map"] + args, quiet, cwd=work)
        said = [tuple(int(x) for x in m) for m in re.findall(rb"FE CHANNEL Span=(\d+) Chan=(\d+)", text)]
        named = []
        for o in objects:
            if "span" in o and o["type"] != "diff" and (not named or named[-1] != (o["span"], o["chan"])):
                named.append((o["span"], o["chan"]))
        if named != said:
            problems.append(f"{args}: objects name {named}, the text {said}")
    return problems


CHANNEL_CASES += REFUSED_CASES + [
    Case("an interrupt during a channel's wait ends the run there", [], check=interrupted_during_a_wait,
         needs=("signals",)),
    Case("an interrupt during a diff ends it without a table", [], check=a_diff_interrupted, needs=("signals",)),
    Case("every object of a run over channels validates and names its channel", [], check=json_objects_validate),
]

GROUPS = {"channels": CHANNEL_CASES}
