"""A run as a list of steps: -fe_reg_run FILE, each line what follows span
and channel on a command line, checked whole before the card and performed
within one open; and --dry-run, which prints the plan and calls nothing."""

import os
import re
import signal

from cases import (Case, OPEN_FAILED, VERSION, card, closed, dump_table, lost, missing, open_refused, opened,
                   read_line, read_trace, refusal, set_refused, trace_lines, usage, wider, write_line, write_trace)
from map_cases import FE_MAP, MAP, fields
from time_cases import setup, wait_for_reads


def seq(name, text, **kw):
    """A case that runs the sequence text as run.seq on span 1, channel 3."""
    files = {"run.seq": text}
    files.update(kw.pop("files", {}))
    args = kw.pop("options", []) + ["1", "3", "-fe_reg_run", "run.seq"]
    return Case(name, args, files=files, **kw)


def refused_at(line, why, file="run.seq"):
    return f"feregtool: {file}:{line}: {why}\n".encode()


def stopped(line, done, steps, file="run.seq"):
    return f"Error, run stopped at {file}:{line}, {done} of {steps} steps done\n".encode()


BRING_UP = (b"# bring the line up\n"
            b"-fe_reg_load base.set\n"
            b"-fe_reg_modify EQ_CTRL.EQ long   # the long cable\n"
            b"-fe_reg_wait LINE_STATUS.LOS 0 5s\n"
            b"\n"
            b"-fe_reg_verify alarm_latch 0 1\n")
BASE_SET = b"0x0020 0x10\n0x0040 0x01\n"


def as_separate_runs(runner, work):
    """A sequence prints exactly what its steps' command lines print, one
    after the other, and leaves the card as they leave it: run on one
    channel, and line by line on another."""
    files = {"base.set": BASE_SET, "fe.map": FE_MAP, "run.seq": BRING_UP + b"-fe_reg_save 1f 21\n-fe_reg_dump 1c 22\n"}
    for name, content in files.items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(content)
    quiet = runner.env(os.path.join(work, "state"), None, {})
    for chan in ("3", "4"):
        runner.run(["1", chan, "-fe_reg_write", "1f", "02"], quiet)
    out, err, status = runner.run(MAP + ["1", "3", "-fe_reg_run", "run.seq"], quiet, cwd=work)
    want = b""
    for line in files["run.seq"].decode().splitlines():
        words = line.split("#")[0].split()
        if not words:
            continue
        step_out, step_err, step_status = runner.run(MAP + ["1", "4"] + words, quiet, cwd=work)
        want += step_out.replace(b"chan 4", b"chan 3")
    problems = []
    if (out, err, status) != (want, b"", 0):
        problems.append(f"sequence: {out!r} {err!r} status {status}, the runs: {want!r}")
    dumps = [runner.run(["1", chan, "-fe_reg_dump", "0", "ff"], quiet)[0] for chan in ("3", "4")]
    if dumps[0] != dumps[1]:
        problems.append("the sequence left the card otherwise than its steps run alone")
    return problems


def every_operation_in_one_open(runner, work):
    """Every operation but -fe_reg_run stands in a sequence, and the whole
    sequence is one open, the steps' calls in order, one close."""
    text = (b"-fe_reg_write 20 5a\n-fe_reg_read 20\n-fe_reg_dump 20 21\n-fe_reg_modify 20 0f 0f\n"
            b"-fe_reg_save 20 20\n-fe_reg_compare lab.set\n-fe_reg_load lab.set\n-fe_reg_verify 20 5f\n"
            b"-fe_reg_wait 20 5f ff 1s\n-fe_reg_watch 20 20 0s\n")
    for name, content in (("run.seq", text), ("lab.set", b"20 5f\n")):
        with open(os.path.join(work, name), "wb") as f:
            f.write(content)
    trace = os.path.join(work, "trace")
    env = runner.env(os.path.join(work, "state"), trace, {})
    started = runner.start(["1", "3", "-fe_reg_run", "run.seq"], env, cwd=work)
    problems = []
    if not wait_for_reads(trace, 10):
        problems.append("the watch never came")
    started[0].send_signal(signal.SIGINT)
    out, err, status = runner.finish(started, timeout=60)
    text_out = out.replace(b"\r\n", b"\n")
    want = (write_line(0x20, 0x5A) + read_line(0x20, 0x5A) + dump_table(0x20, 0x21, card(r20=0x5A))
            + read_line(0x20, 0x5A) + write_line(0x20, 0x5F)
            + f"# feregtool {VERSION} span 1 chan 3 registers 0x0020-0x0020\n0x0020 0x5F\n".encode()
            + b"\nFE COMPARE Registers=1 Differ=0 Unread=0\n" + write_line(0x20, 0x5F) + read_line(0x20, 0x5F)
            + read_line(0x20, 0x5F) + dump_table(0x20, 0x20, card(r20=0x5F)))
    if not text_out.startswith(want) or re.fullmatch(rb"FE WATCH Registers=1 Sweeps=\d+ Changes=0\n",
                                                      text_out[len(want):]) is None or (err, status) != (b"", 0):
        problems.append(f"output: {out!r} {err!r} status {status}")
    lines = trace_lines(trace)
    calls = [line.split(" fd=")[0] for line in lines]
    if calls.count("open span=1 chan=3 -> 2") != 1 or lines[0] != opened(1, 3) or lines[-1] != closed(1, 3) \
            or calls.count("close") != 1:
        problems.append(f"trace: one open first, one close last: {lines[:2]} ... {lines[-2:]}")
    want_calls = [write_trace(1, 3, 0x20, 0x5A, 0), read_trace(1, 3, 0x20, 0, 0x5A), read_trace(1, 3, 0x20, 0, 0x5A),
                  read_trace(1, 3, 0x21, 0, 0), read_trace(1, 3, 0x20, 0, 0x5A), write_trace(1, 3, 0x20, 0x5F, 0),
                  read_trace(1, 3, 0x20, 0, 0x5F), read_trace(1, 3, 0x20, 0, 0x5F), write_trace(1, 3, 0x20, 0x5F, 0),
                  read_trace(1, 3, 0x20, 0, 0x5F), read_trace(1, 3, 0x20, 0, 0x5F), read_trace(1, 3, 0x20, 0, 0x5F)]
    if lines[1:1 + len(want_calls)] != want_calls:
        problems.append(f"the steps' calls, in order: {lines[1:1 + len(want_calls)]}")
    return problems


def interrupted_in_a_wait(sig):
    def check(runner, work):
        """A signal while the sequence waits: the wait ends as interrupted,
        the run stops there, says where, and writes nothing more."""
        with open(os.path.join(work, "run.seq"), "wb") as f:
            f.write(b"-fe_reg_write 21 1\n-fe_reg_wait 20 1 1 120s\n-fe_reg_write 22 2\n")
        trace, env, quiet = setup(runner, work)
        started = runner.start(["1", "3", "-fe_reg_run", "run.seq"], env, cwd=work)
        problems = []
        if not wait_for_reads(trace, 3):
            problems.append("the wait never polled")
        started[0].send_signal(sig)
        out, err, status = runner.finish(started, timeout=60)
        if out != runner.expected_text(write_line(0x21, 1) + read_line(0x20, 0)) or status != 3 or \
                re.fullmatch(rb"Error, wait Reg=0x0020 Data=00 Expected=01 Mask=01 after \d+ ms\r?\n"
                             rb"Error, run stopped at run.seq:2, 1 of 3 steps done\r?\n", err) is None:
            problems.append(f"run: {out!r} {err!r} status {status}")
        lines = trace_lines(trace)
        if lines[-1] != closed(1, 3) or any("reg=0x00000022" in line for line in lines):
            problems.append(f"trace: no write after the wait, then the close: {lines[-2:]}")
        return problems
    return check


def interrupted_in_a_last_watch(runner, work):
    """A watch until interrupted, as the last step, ends the run as a watch
    ends: its summary, status 0, no line that says the run stopped."""
    with open(os.path.join(work, "run.seq"), "wb") as f:
        f.write(b"-fe_reg_write 20 7\n-fe_reg_watch 20 20 0s 5ms\n")
    trace, env, quiet = setup(runner, work)
    started = runner.start(["1", "3", "-fe_reg_run", "run.seq"], env, cwd=work)
    problems = []
    if not wait_for_reads(trace, 3):
        problems.append("the watch never swept")
    started[0].send_signal(signal.SIGINT)
    out, err, status = runner.finish(started, timeout=60)
    want = re.escape(write_line(0x20, 7) + dump_table(0x20, 0x20, card(r20=7))) + \
        rb"FE WATCH Registers=1 Sweeps=\d+ Changes=0\n"
    if re.fullmatch(want, out.replace(b"\r\n", b"\n")) is None or (err, status) != (b"", 0):
        problems.append(f"run: {out!r} {err!r} status {status}")
    if trace_lines(trace)[-1] != closed(1, 3):
        problems.append("no close at the end")
    return problems


READS = b"".join(f"-fe_reg_write {reg:x} {reg & 0xFF:x}\n-fe_reg_read {reg:x}\n".encode() for reg in range(0x100, 0x110))

SEQUENCE_CASES = [
    Case("a sequence prints what its steps' command lines print", [], check=as_separate_runs),
    Case("every operation in one open of the channel", [], check=every_operation_in_one_open, needs=("signals",)),
    seq("writes and reads, in the file's order", READS,
        out=b"".join(write_line(reg, reg & 0xFF) + read_line(reg, reg & 0xFF) for reg in range(0x100, 0x110)),
        trace=[opened(1, 3)] + [line for reg in range(0x100, 0x110)
                                for line in (write_trace(1, 3, reg, reg & 0xFF, 0), read_trace(1, 3, reg, 0, reg & 0xFF))]
        + [closed(1, 3)]),
    Case("a sequence from standard input, in CRLF with a byte-order mark", ["1", "3", "-fe_reg_run", "-"],
         stdin=b"\xef\xbb\xbf-fe_reg_write 20 5a\r\n-fe_reg_read 20\r\n",
         out=write_line(0x20, 0x5A) + read_line(0x20, 0x5A),
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0x5A, 0), read_trace(1, 3, 0x20, 0, 0x5A), closed(1, 3)]),
    seq("names and fields with a map", b"-fe_reg_write eq_ctrl 0\n-fe_reg_modify EQ_CTRL.EQ long\n",
        options=MAP, files={"fe.map": FE_MAP},
        out=write_line(0x20, 0) + fields("EQ_CTRL LOOP=0 EQ=short") + read_line(0x20, 0)
            + fields("EQ_CTRL LOOP=0 EQ=short") + write_line(0x20, 2) + fields("EQ_CTRL LOOP=0 EQ=long"),
        trace=[opened(1, 3), write_trace(1, 3, 0x20, 0, 0), read_trace(1, 3, 0x20, 0, 0),
               write_trace(1, 3, 0x20, 2, 0), closed(1, 3)]),
    # It stops at the first step that does not end with status 0.
    seq("a step that fails stops the run and says where", b"-fe_reg_write 20 1\n# then\n-fe_reg_read 10000\n-fe_reg_write 21 2\n",
        out=write_line(0x20, 1), err=b"Error, velkaro_fe_reg_read failed -22\n" + stopped(3, 1, 3), status=1,
        trace=[opened(1, 3), write_trace(1, 3, 0x20, 1, 0), read_trace(1, 3, 0x10000, -22), closed(1, 3)]),
    seq("a verify that does not match stops the run", b"-fe_reg_verify 20 1\n-fe_reg_write 21 2\n", merged=True,
        out=read_line(0x20, 0) + b"Error, verify Reg=0x0020 Data=00 Expected=01 Mask=FF\n" + stopped(1, 0, 2), status=3,
        trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0), closed(1, 3)]),
    seq("a compare that differs stops the run", b"-fe_reg_read 20\n-fe_reg_compare lab.set\n-fe_reg_write 21 2\n",
        files={"lab.set": b"20 1\n"},
        out=read_line(0x20, 0) + b"\nFE DIFF Reg=0x0020 File=01 Card=00\nFE COMPARE Registers=1 Differ=1 Unread=0\n",
        err=stopped(2, 1, 3), status=3,
        trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0), read_trace(1, 3, 0x20, 0, 0), closed(1, 3)]),
    seq("the open refused", b"-fe_reg_write 20 1\n", env={"VELKARO_SIM_FAIL_OPEN": "1"}, out=OPEN_FAILED,
        err=open_refused(), status=1,
        trace=["open span=1 chan=3 -> -1"]),
    # Output that is lost ends the run there, as it ends a command.
    seq("output lost stops the run", b"-fe_reg_read 20\n-fe_reg_write 21 1\n-fe_reg_write 22 2\n", stdout="full",
        err=lost("No space left on device"), status=1, trace=[opened(1, 3), closed(1, 3)]),
    Case("interrupted in a wait, by SIGINT", [], check=interrupted_in_a_wait(signal.SIGINT), needs=("signals",)),
    Case("interrupted in a wait, by SIGTERM", [], check=interrupted_in_a_wait(signal.SIGTERM), needs=("posix",)),
    Case("interrupted in a wait, by SIGHUP", [], check=interrupted_in_a_wait(signal.SIGHUP), needs=("posix",)),
    Case("a last watch until interrupted ends as a watch does", [], check=interrupted_in_a_last_watch,
         needs=("signals",)),
]


def refused_seq(name, text, why, line=None, **kw):
    """A sequence refused: its first fault, nothing on standard output,
    status 2, no library call."""
    where = "run.seq" if line is None else f"run.seq:{line}"
    return seq(name, text, err=f"feregtool: {where}: {why}\n".encode(), status=2, trace=[], **kw)


# Checked whole before the card: the first fault, and no library call.
SEQUENCE_CASES += [
    refused_seq("a word that is not a number, on the last line", b"-fe_reg_write 20 1\n\n-fe_reg_write 4O 55\n",
                'register "4O" is not a hexadecimal number', 3),
    refused_seq("an operand missing", b"-fe_reg_write 20 1\n-fe_reg_modify 20 1\n", "-fe_reg_modify: missing mask", 2),
    refused_seq("a word more than the operation takes", b"-fe_reg_write 20 1 zz\n",
                '"zz" is more than -fe_reg_write takes', 1),
    refused_seq("an option on a line", b"-fe_reg_write 31 55 --map fe.map\n",
                '"--map" is an option, which goes on the command line, before the span', 1),
    refused_seq("an operation that is not one", b"-fe_reg_rd 1f\n", '"-fe_reg_rd" is not an operation', 1),
    refused_seq("a sequence in a sequence", b"-fe_reg_run other.seq\n", '"-fe_reg_run" cannot stand in a sequence', 1),
    refused_seq("a set from standard input", b"-fe_reg_load -\n",
                'file "-" is standard input, which no step of a sequence reads', 1),
    refused_seq("a range backwards", b"-fe_reg_read 1\n-fe_reg_dump 20 1f\n",
                "-fe_reg_dump: the last register is below the first", 2),
    refused_seq("a mask of no bit", b"-fe_reg_verify 20 1 100\n", 'mask "100" checks no bit of the byte', 1),
    refused_seq("an interval under 1ms", b"-fe_reg_watch 20 21 1s 0ms\n", 'interval "0ms" is less than 1ms', 1),
    refused_seq("a watch until interrupted that is not the last step", b"-fe_reg_watch 20 21 0s\n-fe_reg_read 20\n",
                "a watch until interrupted (0s) can only be the last step", 1),
    refused_seq("no step", b"# only a comment\n\n", "the sequence holds no step"),
    refused_seq("an empty file", b"", "the sequence holds no step"),
    refused_seq("a NUL byte", b"-fe_reg_read 20 # \x00\n", "the line holds a NUL byte", 1),
    refused_seq("a line longer than 256 bytes", b"-fe_reg_read 20" + b" " * 250 + b"\n", "the line is longer than 256 bytes", 1),
    refused_seq("a line that ends in CR alone", b"-fe_reg_read 20\r-fe_reg_read 21\n", "the line ends in CR alone", 1),
    seq("a set that a step names is read and checked with it", b"-fe_reg_write 20 1\n-fe_reg_load bad.set\n",
        files={"bad.set": b"20 1\n21 100\n"}, err=refused_at(2, "bad.set:2: the byte is above 0xFF"), status=2,
        trace=[]),
    seq("a set that is not there", b"-fe_reg_compare nowhere.set\n",
        err=refused_at(1, "nowhere.set: No such file or directory"), status=2, trace=[]),
    Case("a sequence that is not there", ["1", "3", "-fe_reg_run", "nowhere.seq"],
         err=set_refused("nowhere.seq", "No such file or directory"), status=2, trace=[]),
    usage("-fe_reg_run without its file", ["1", "3", "-fe_reg_run"], missing("file", "-fe_reg_run")),
    # What the map forbids, in a step or in a set that a step names.
    refused_seq("a read-only register written", b"-fe_reg_write 20 1\n-fe_reg_write error_count 0\n",
                "ERROR_COUNT (0x0031) is read-only in fe.map", 2, options=MAP, files={"fe.map": FE_MAP}),
    seq("a masked load line of a read-clear register", b"-fe_reg_load lab.set\n", options=MAP,
        files={"fe.map": FE_MAP, "lab.set": b"30 1 1\n"}, status=2, trace=[],
        err=refused_at(1, "lab.set:1: ALARM_LATCH (0x0030) is read-clear in fe.map: a masked line would read it")),
]


def plan(step, keyword, operands, line=None):
    return (f"FE PLAN Step={step} {keyword} {operands}" + ("" if line is None else f" Line={line}") + "\n").encode()


# A dry run: everything read and checked as the run would, the plan, and
# no library call at all, not even the open.
DRY_RUN_CASES = [
    Case(f"a dry run of {args[2]}", ["--dry-run"] + args, out=want, trace=[],
         files={"lab.set": b"20 1\n21 2 0f\n"}, err=wider(0x1FF) if args[2] == "-fe_reg_write" else b"")
    for args, want in (
        (["1", "3", "-fe_reg_read", "1f"], plan(1, "-fe_reg_read", "Reg=0x001F")),
        (["1", "3", "-fe_reg_write", "20", "1ff"], plan(1, "-fe_reg_write", "Reg=0x0020 Value=FF")),
        (["1", "3", "-fe_reg_dump", "fff0"], plan(1, "-fe_reg_dump", "First=0xFFF0 Last=0x100EF")),
        (["1", "3", "-fe_reg_modify", "20", "1", "f"], plan(1, "-fe_reg_modify", "Reg=0x0020 Value=01 Mask=0F")),
        (["1", "3", "-fe_reg_save", "0", "ff"], plan(1, "-fe_reg_save", "First=0x0000 Last=0x00FF")),
        (["1", "3", "-fe_reg_compare", "lab.set"], plan(1, "-fe_reg_compare", "File=lab.set Registers=2")),
        (["1", "3", "-fe_reg_load", "lab.set"], plan(1, "-fe_reg_load", "File=lab.set Registers=2")),
        (["1", "3", "-fe_reg_verify", "30", "1"], plan(1, "-fe_reg_verify", "Reg=0x0030 Value=01 Mask=FF")),
        (["1", "3", "-fe_reg_wait", "40", "1", "1", "5s"],
         plan(1, "-fe_reg_wait", "Reg=0x0040 Value=01 Mask=01 Timeout=5000ms Interval=10ms")),
        (["1", "3", "-fe_reg_watch", "20", "2f", "0s"],
         plan(1, "-fe_reg_watch", "First=0x0020 Last=0x002F Duration=0ms Interval=100ms")),
    )
] + [
    seq("a dry run of a sequence", BRING_UP, options=["--dry-run"] + MAP,
        files={"fe.map": FE_MAP, "base.set": BASE_SET},
        out=plan(1, "-fe_reg_load", "File=base.set Registers=2", 2)
            + plan(2, "-fe_reg_modify", "Reg=0x0020 Value=02 Mask=03", 3)
            + plan(3, "-fe_reg_wait", "Reg=0x001F Value=00 Mask=80 Timeout=5000ms Interval=10ms", 4)
            + plan(4, "-fe_reg_verify", "Reg=0x0030 Value=00 Mask=01", 6), trace=[]),
    seq("a dry run with the map first", b"-fe_reg_read line_status\n", options=MAP + ["--dry-run"],
        files={"fe.map": FE_MAP}, out=plan(1, "-fe_reg_read", "Reg=0x001F", 1), trace=[]),
    # Refused as the run would be.
    seq("a dry run refuses what the run refuses", b"-fe_reg_write error_count 0\n", options=["--dry-run"] + MAP,
        files={"fe.map": FE_MAP}, err=refused_at(1, "ERROR_COUNT (0x0031) is read-only in fe.map"), status=2,
        trace=[]),
    usage("a dry run of a command line not understood", ["--dry-run", "1", "3", "-fe_reg_read", "g"],
          refusal('register "g" is not a hexadecimal number; a register\'s name needs --map MAP')),
    usage("--dry-run after the span", ["1", "3", "-fe_reg_write", "20", "1", "--dry-run"],
          refusal('"--dry-run" is an option, which goes before the span')),
    Case("a dry run to a full device", ["--dry-run", "1", "3", "-fe_reg_read", "1f"], stdout="full",
         err=lost("No space left on device"), status=1, trace=[]),
]

GROUPS = {"sequence": SEQUENCE_CASES, "dry_run": DRY_RUN_CASES}
