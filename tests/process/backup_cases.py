"""Every change can be undone: --backup reads what a run will write and
keeps it, whole and on the disk, before the first write, and a load of the
backup puts it back; the map's reset values make a set to compare with or
load. Each case checks both streams, the status, the card's trace, and the
backup file itself."""

import os
import re
import signal
import stat
import subprocess
import time

from cases import (NEW_USAGE, USAGE, VERSION, Case, closed, missing, opened, read_line, read_trace, refusal,
                   trace_lines, write_line, write_trace)
from map_cases import FE_MAP, fields
from time_cases import setup

MAP = ["--map", "fe.map"]


def backup(file, registers):
    return f"\nFE BACKUP File={file} Registers={registers}\n".encode()


def header(span=1, chan=3):
    return f"# feregtool {VERSION} backup span {span} chan {chan}\n"


def holds(name, text):
    """A verify: the backup file holds text, exactly."""
    def verify(work):
        path = os.path.join(work, name)
        if not os.path.exists(path):
            return [f"{name} was not made"]
        with open(path, "rb") as f:
            got = f.read()
        return [] if got == text.encode() else [f"{name} holds {got!r}, not {text!r}"]
    return verify


def nothing_made(*names):
    def verify(work):
        return [f"{name} was made" for name in names if os.path.lexists(os.path.join(work, name))]
    return verify


def on_map(name, args, **kw):
    files = {"fe.map": FE_MAP}
    files.update(kw.pop("files", {}))
    return Case(name, MAP + args, files=files, **kw)


CARD = [["1", "3", "-fe_reg_write", "20", "7"], ["1", "3", "-fe_reg_write", "30", "1"],
        ["1", "3", "-fe_reg_write", "60", "23"], ["1", "3", "-fe_reg_write", "40", "82"]]

BACKUP_CASES = [
    Case("a write: its register read and kept before the write", ["--backup", "b.set", "1", "3", "-fe_reg_write", "20", "2"],
         before=CARD[:1],
         out=backup("b.set", 1) + write_line(0x20, 2),
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 7), write_trace(1, 3, 0x20, 2, 0), closed(1, 3)],
         verify=holds("b.set", header() + "0x0020 0x07\n")),
    Case("--backup=FILE is --backup FILE", ["--backup=b.set", "1", "3", "-fe_reg_modify", "20", "1", "1"],
         before=CARD[:1],
         out=backup("b.set", 1) + read_line(0x20, 7) + write_line(0x20, 7),
         verify=holds("b.set", header() + "0x0020 0x07\n")),
    on_map("a load with the map: every line but ro, rclr named and not read",
           ["--backup", "b.set", "1", "3", "-fe_reg_load", "l.set"], before=CARD,
           files={"l.set": b"60 0\n30 0\n20 1\n"},
           out=backup("b.set", 2) + write_line(0x60, 0) + fields("INT_STATUS LOS_INT=0 AIS_INT=0 INT_ENABLE=0") +
           write_line(0x30, 0) + fields("ALARM_LATCH LOS_SEEN=0") + write_line(0x20, 1) +
           fields("EQ_CTRL LOOP=0 EQ=medium") + b"FE LOAD Registers=3 Written=3 Skipped=0\n",
           trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 7), read_trace(1, 3, 0x60, 0, 0x23),
                  write_trace(1, 3, 0x60, 0, 0), write_trace(1, 3, 0x30, 0, 0), write_trace(1, 3, 0x20, 1, 0),
                  closed(1, 3)],
           verify=holds("b.set", header() + "0x0020 0x07\n# 0x0030 ALARM_LATCH not read: rclr\n0x0060 0x23\n")),
    Case("a sequence: the union of what its steps write, each once, in order of register",
         ["--backup", "b.set", "1", "3", "-fe_reg_run", "s.seq"], before=CARD,
         files={"s.seq": b"-fe_reg_read 20\n-fe_reg_write 40 1\n-fe_reg_modify 20 3 3\n-fe_reg_load l.set\n",
                "l.set": b"40 2\n21 5\n"},
         out=backup("b.set", 3) + read_line(0x20, 7) + write_line(0x40, 1) + read_line(0x20, 7) +
         write_line(0x20, 7) + write_line(0x40, 2) + write_line(0x21, 5),
         verify=holds("b.set", header() + "0x0020 0x07\n0x0021 0x00\n0x0040 0x82\n")),
    Case("a read that fails for the backup: no write, status 1", ["--backup", "b.set", "1", "3", "-fe_reg_write", "20", "2"],
         env={"VELKARO_SIM_READ_STATUS": "-5"},
         err=b"Error, velkaro_fe_reg_read failed -5\n"
             b"feregtool: backup b.set not made: a read failed; no register was written\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0x20, -5), closed(1, 3)], verify=nothing_made("b.set")),
    Case("a backup cut by a file-size limit: removed, no write, status 1",
         ["--backup", "b.set", "1", "3", "-fe_reg_write", "20", "2"], fsize=16,
         err=b"feregtool: backup b.set not made: File too large; no register was written\n", status=1,
         after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0))], verify=nothing_made("b.set"),
         needs=("posix",)),
    Case("several channels: a backup each, named by {span} and {chan}, each before its channel's write",
         ["--backup", "b{span}-{chan}.set", "1", "3-4", "-fe_reg_write", "20", "2"], before=CARD[:1],
         out=b"\nFE CHANNEL Span=1 Chan=3\n" + backup("b1-3.set", 1) + write_line(0x20, 2) +
         b"\nFE CHANNEL Span=1 Chan=4\n" + backup("b1-4.set", 1) + write_line(0x20, 2) +
         b"\nFE CHANNELS Channels=2 Done=2 Failed=0 Unexpected=0\n",
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 7), write_trace(1, 3, 0x20, 2, 0), closed(1, 3),
                opened(1, 4), read_trace(1, 4, 0x20, 0, 0), write_trace(1, 4, 0x20, 2, 0), closed(1, 4)],
         verify=lambda work: holds("b1-3.set", header() + "0x0020 0x07\n")(work) +
         holds("b1-4.set", header(1, 4) + "0x0020 0x00\n")(work)),
    Case("a dry run plans the backup and makes nothing",
         ["--dry-run", "--backup", "b.set", "1", "3", "-fe_reg_write", "20", "2"],
         out=b"FE PLAN Step=1 -fe_reg_write Reg=0x0020 Value=02\nFE PLAN Backup File=b.set Registers=1\n",
         trace=[], verify=nothing_made("b.set")),
    Case("JSON: the backup's object", ["--json", "--backup", "b.set", "1", "3", "-fe_reg_write", "20", "2"],
         out=b'{"type":"backup","file":"b.set","registers":1}\n{"type":"write","reg":32,"value":2,"data":2}\n'),
    Case("JSON: the backup's plan", ["--json", "--dry-run", "--backup", "b.set", "1", "3", "-fe_reg_write", "20", "2"],
         out=b'{"type":"plan","step":1,"operation":"-fe_reg_write","reg":32,"value":2}\n'
             b'{"type":"plan","operation":"backup","file":"b.set","registers":1}\n', trace=[]),
]


def refused_backup(name, file, why, args=("1", "3", "-fe_reg_write", "20", "2"), **kw):
    return Case(f"--backup {name} refused", ["--backup", file] + list(args), err=f"feregtool: {why}\n".encode(),
                status=2, trace=[], **kw)


def planted(kind):
    """Lays out a file of the kind at b.set, which a backup never writes over."""
    def prepare(work):
        path = os.path.join(work, "b.set")
        if kind == "file":
            with open(path, "wb") as f:
                f.write(b"precious\n")
        elif kind == "folder":
            os.mkdir(path)
        elif kind == "fifo":
            os.mkfifo(path)
        elif kind == "link":
            os.symlink(os.path.join(work, "elsewhere.set"), path)
        elif kind == "device":
            os.symlink("/dev/null", path)
    return prepare


def untouched(work):
    problems = []
    if os.path.lexists(os.path.join(work, "elsewhere.set")):
        problems.append("the link's target was made")
    path = os.path.join(work, "b.set")
    if os.path.isfile(path) and not os.path.islink(path):
        with open(path, "rb") as f:
            if f.read() != b"precious\n":
                problems.append("the file was written over")
    return problems


REFUSED_CASES = [
    Case("--backup without its file refused", ["--backup"], out=USAGE, err=missing("file", "--backup"), status=2,
         trace=[]),
    refused_backup("to standard output", "-", '--backup "-" is standard output; a backup is a file of its own'),
    refused_backup("of a run that writes nothing", "b.set",
                   '--backup "b.set" has nothing to back up: the run writes no register', ("1", "3", "-fe_reg_read", "20")),
    refused_backup("of several channels without {span} and {chan}", "b{chan}.set",
                   '--backup "b{chan}.set" lacks {span} and {chan}, which give each channel\'s backup its own file',
                   ("1-2", "3", "-fe_reg_write", "20", "2")),
    refused_backup("that two channels share", "b{span}{chan}.set", '--backup "b111.set" is the backup of two channels',
                   ("1,11", "11,1", "-fe_reg_write", "20", "2")),
    Case("--backup given twice refused", ["--backup", "a.set", "--backup", "b.set", "1", "3", "-fe_reg_write", "20", "2"],
         out=NEW_USAGE, err=refusal('"--backup" is given twice; a run has one backup'), status=2, trace=[]),
    Case("--backup after the span refused", ["1", "3", "-fe_reg_write", "20", "2", "--backup", "b.set"],
         out=NEW_USAGE, err=refusal('"--backup" is an option, which goes before the span'), status=2, trace=[]),
    refused_backup("in a folder that is not there", "no/such/b.set",
                   '--backup "no/such/b.set" cannot be made: No such file or directory', needs=("posix",)),
    refused_backup("in a file as if a folder", "a.set/b.set", '--backup "a.set/b.set" cannot be made: Not a directory',
                   files={"a.set": b"20 1\n"}, needs=("posix",)),
    refused_backup("that two channels share by other names", "d{span}/../b{chan}.set",
                   '--backup "d2/../b3.set" is the backup of two channels', ("1-2", "3", "-fe_reg_write", "20", "2"),
                   prepare=lambda work: [os.mkdir(os.path.join(work, d)) for d in ("d1", "d2")], needs=("posix",)),
    refused_backup("in a folder this user may not write", "ro/b.set",
                   '--backup "ro/b.set" cannot be made: Permission denied',
                   prepare=lambda work: os.mkdir(os.path.join(work, "ro"), 0o555), user=65534, needs=("posix", "root")),
    on_map("--backup of read-clear registers alone refused", ["--backup", "b.set", "1", "3", "-fe_reg_write",
                                                             "alarm_latch", "0"],
           err=b'feregtool: --backup "b.set" has nothing to back up: every register the run writes is rclr, '
               b'which is not read\n', status=2, trace=[]),
    on_map("--backup with --decode refused", ["--backup", "b.set", "--decode", "d.set"], files={"d.set": b"20 1\n"},
           err=b'feregtool: --backup "b.set" has nothing to back up: --decode touches no card\n', status=2, trace=[],
           verify=nothing_made("b.set")),
    on_map("--backup with --reset-set refused", ["--backup", "b.set", "--reset-set"],
           err=b'feregtool: --backup "b.set" has nothing to back up: --reset-set touches no card\n', status=2,
           trace=[], verify=nothing_made("b.set")),
] + [
    refused_backup(f"over a {kind}", "b.set", '--backup "b.set" is there already; a backup never writes over anything',
                   prepare=planted(kind), verify=untouched, needs=("posix",))
    for kind in ("file", "folder", "fifo", "link", "device")
]


def complete_before_the_first_write(runner, work):
    """The backup is whole on the disk before the first write: with each
    access slowed, the file is there, complete, while the trace shows the
    backup's read and not yet the write."""
    trace, env, quiet = setup(runner, work)
    runner.run(["1", "3", "-fe_reg_write", "20", "7"], quiet, cwd=work)
    env["VELKARO_SIM_DELAY_MS"] = "3000"
    started = runner.start(["--backup", "b.set", "1", "3", "-fe_reg_write", "20", "2"], env, cwd=work)
    path = os.path.join(work, "b.set")
    problems = []
    deadline = time.monotonic() + 60
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.01)
    with open(path, "rb") as f:
        seen = f.read()
    lines = trace_lines(trace)
    if seen != (header() + "0x0020 0x07\n").encode():
        problems.append(f"the backup held {seen!r} as it appeared")
    if any(line.startswith("fe_reg_write") for line in lines):
        problems.append(f"the write came before the backup was seen whole: {lines}")
    out, err, status = runner.finish(started)
    if status != 0 or out.replace(b"\r\n", b"\n") != backup("b.set", 1) + write_line(0x20, 2):
        problems.append(f"the run: {out!r} {err!r} status {status}")
    return problems


def interrupted_while_backing_up(runner, work):
    """Ctrl-C during the backup's reads: no file, no write, said, status 3."""
    from door_cases import interrupt_when, slow
    trace, env, _ = setup(runner, work)
    env.update(slow(runner))
    with open(os.path.join(work, "big.set"), "wb") as f:
        f.write(b"".join(b"%x 1\n" % reg for reg in range(0x100, 0x200)))
    came, out, err, status, _, lines = interrupt_when(
        runner, work, ["--backup", "b.set", "1", "3", "-fe_reg_load", "big.set"], trace, env, 20, signal.SIGINT)
    problems = [] if came else ["the backup never read"]
    if (out, err.replace(b"\r\n", b"\n"), status) != (
            b"", b"feregtool: backup b.set not made: interrupted; no register was written\n", 3):
        problems.append(f"{out!r} {err!r} status {status}")
    if any(line.startswith("fe_reg_write") for line in lines) or lines[-1:] != [closed(1, 3)]:
        problems.append(f"trace: {lines[-3:]}")
    return problems + nothing_made("b.set")(work)


def round_trip(args, files, before):
    """A change, then the load of its backup: the card as it was."""
    def check(runner, work):
        _, env, quiet = setup(runner, work, map_file=True)
        for name, content in files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(content)
        for b in before:
            runner.run(b, quiet, cwd=work)
        regs = ["1e", "40"]
        was = runner.run(MAP + ["1", "3", "-fe_reg_save"] + regs, quiet, cwd=work)[0]
        out, err, status = runner.run(MAP + ["--backup", "b.set", "1", "3"] + args, quiet, cwd=work)
        problems = [] if status == 0 else [f"the change: {out!r} {err!r} status {status}"]
        changed = runner.run(MAP + ["1", "3", "-fe_reg_save"] + regs, quiet, cwd=work)[0]
        if changed == was:
            problems.append("the change changed nothing")
        out, err, status = runner.run(MAP + ["1", "3", "-fe_reg_load", "b.set"], quiet, cwd=work)
        if status != 0:
            problems.append(f"the undo: {out!r} {err!r} status {status}")
        now = runner.run(MAP + ["1", "3", "-fe_reg_save"] + regs, quiet, cwd=work)[0]
        if now != was:
            problems.append(f"after the undo:\n{now.decode()}\nnot as before:\n{was.decode()}")
        return problems
    return check


ROUND_TRIPS = [
    Case(f"undo of {what}", [], check=round_trip(args, files, CARD[:1] + CARD[3:]))
    for what, args, files in (
        ("a write", ["-fe_reg_write", "20", "2"], {}),
        ("a modify of a field", ["-fe_reg_modify", "clock_ctrl.source", "1"], {}),
        ("a load", ["-fe_reg_load", "l.set"], {"l.set": b"20 1\n21 5\n30 0\n3f 9\n"}),
        ("a sequence", ["-fe_reg_run", "s.seq"], {"s.seq": b"-fe_reg_write 21 7\n-fe_reg_modify 40 1 3\n-fe_reg_read 20\n"}),
    )
] + [Case("the backup is whole on the disk before the first write", [], check=complete_before_the_first_write),
      Case("an interrupt during the backup's reads: no file, no write", [], check=interrupted_while_backing_up,
           needs=("signals",))]


RESET_SET = (f"# feregtool {VERSION} reset values of fe.map\n"
             "# EQ_CTRL LOOP=0 EQ=medium\n0x0020 0x01\n"
             "# CLOCK_CTRL SOURCE=line INVERT=0\n0x0040 0x01\n"
             "# PORT_CTRL ENABLE=1\n0x0050 0x01 0x7F\n"
             "# INT_STATUS INT_ENABLE=F\n0x0060 0xF0 0xFC\n").encode()

RESET_CASES = [
    on_map("the map's reset values as a set, without a card", ["--reset-set"], out=RESET_SET, trace=[]),
    on_map("--reset-set in JSON", ["--json", "--reset-set"],
           out=b'{"type":"register","reg":32,"data":1,"name":"EQ_CTRL","fields":{"LOOP":0,"EQ":"medium"}}\n'
               b'{"type":"register","reg":64,"data":1,"name":"CLOCK_CTRL","fields":{"SOURCE":"line","INVERT":0}}\n'
               b'{"type":"register","reg":80,"data":1,"mask":127,"name":"PORT_CTRL","fields":{"ENABLE":1}}\n'
               b'{"type":"register","reg":96,"data":240,"mask":252,"name":"INT_STATUS","fields":{"INT_ENABLE":15}}\n',
           trace=[]),
    on_map("what is left out of a reset set, and why", ["--reset-set"],
           files={"fe.map": b"1f VOL volatile reset=00\n30 CLR rclr reset=00\n40 NONE\n"
                            b"41 LATCH reset=ff\n  AX[0] w1c\n  BX[7:1] volatile\n42 RO ro reset=5a\n"},
           out=f"# feregtool {VERSION} reset values of fe.map\n# 0x001F VOL not compared: volatile\n"
               "# 0x0030 CLR not read: rclr\n# 0x0041 LATCH not compared: every bit volatile or w1c\n"
               "# RO\n0x0042 0x5A\n".encode(), trace=[]),
    on_map("--decode shows the reset value beside the byte", ["--decode", "d.set"], files={"d.set": b"40 2\n"},
           out=b"0x0040 0x02 # CLOCK_CTRL SOURCE=external INVERT=0 reset=01\n", trace=[]),
    Case("--reset-set without a map refused", ["--reset-set"], out=USAGE,
         err=refusal("--reset-set: missing --map MAP before it"), status=2, trace=[]),
    Case("--reset-set of a map whose reset values no set can hold refused", ["--map", "r.map", "--reset-set"],
         files={"r.map": b"20 R\n30 CLR rclr reset=11\n"},
         err=b"feregtool: r.map: no register has a reset value that a set can hold\n", status=2, trace=[]),
    on_map("--reset-set with a span refused", ["--reset-set", "1", "3"], out=NEW_USAGE,
           err=refusal('"1" follows --reset-set, which prints the map\'s reset values for no channel'), status=2,
           trace=[]),
    on_map("--reset-set with --dry-run refused", ["--dry-run", "--reset-set"], out=NEW_USAGE,
           err=refusal('"--reset-set" touches no card, and has no plan for --dry-run'), status=2, trace=[]),
] + [
    Case(f"a map with {word} refused", ["--map", "r.map", "--reset-set"], files={"r.map": f"20 R {word}\n".encode()},
         err=f"feregtool: r.map:1: {why}\n".encode(), status=2, trace=[])
    for word, why in (("reset=", '"reset=" is not a reset value: reset= and two hexadecimal digits'),
                      ("reset=100", '"reset=100" is not a reset value: reset= and two hexadecimal digits'),
                      ("reset=XZ", '"reset=XZ" is not a reset value: reset= and two hexadecimal digits'),
                      ("reset=01 reset=02", 'a register has one reset value: "reset=02" is a second'))
]


def reset_set_piped(runner, work):
    """--reset-set into compare: what differs from reset; into load: the
    card put back to reset, read-only registers passed over; then the
    compare finds nothing."""
    _, env, quiet = setup(runner, work, map_file=True)
    with open(os.path.join(work, "fe.map"), "ab") as f:
        f.write(b"0x0070 CHIP_ID ro reset=00\n")
    for b in (["1", "3", "-fe_reg_write", "20", "2"], ["1", "3", "-fe_reg_write", "60", "13"],
              ["1", "3", "-fe_reg_write", "50", "80"]):
        runner.run(b, quiet, cwd=work)
    reset = runner.run(MAP + ["--reset-set"], quiet, cwd=work)[0]
    problems = []
    out, err, status = runner.run(MAP + ["1", "3", "-fe_reg_compare", "-"], quiet, cwd=work, stdin=reset)
    want = (b"\nFE DIFF Reg=0x0020 File=01 Card=02\nFE FIELDS Reg=EQ_CTRL EQ=medium->long\n"
            b"FE DIFF Reg=0x0040 File=01 Card=00\nFE FIELDS Reg=CLOCK_CTRL SOURCE=line->local\n"
            b"FE DIFF Reg=0x0050 File=01 Card=80 Mask=7F\nFE FIELDS Reg=PORT_CTRL ENABLE=1->0\n"
            b"FE DIFF Reg=0x0060 File=F0 Card=13 Mask=FC\nFE FIELDS Reg=INT_STATUS INT_ENABLE=F->1\n"
            b"FE COMPARE Registers=5 Differ=4 Unread=0 Skipped=0\n")
    if (out.replace(b"\r\n", b"\n"), status) != (want, 3):
        problems.append(f"compare with reset: {out!r} {err!r} status {status}")
    out, err, status = runner.run(MAP + ["1", "3", "-fe_reg_load", "-"], quiet, cwd=work, stdin=reset)
    if status != 0 or b"FE LOAD Registers=5 Written=4 Skipped=1\n" not in out.replace(b"\r\n", b"\n"):
        problems.append(f"load of reset: {out!r} {err!r} status {status}")
    out, err, status = runner.run(MAP + ["1", "3", "-fe_reg_compare", "-"], quiet, cwd=work, stdin=reset)
    if status != 0:
        problems.append(f"compare after the load: {out!r} {err!r} status {status}")
    return problems


RESET_CASES += [Case("--reset-set piped into compare and load", [], check=reset_set_piped)]

GROUPS = {"backup": BACKUP_CASES + REFUSED_CASES + ROUND_TRIPS + RESET_CASES}
