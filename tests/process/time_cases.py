"""Questions over time: -fe_reg_wait and -fe_reg_watch, with a second run
of the tool changing the card while they run. No case asserts a time
beyond generous bounds: the machines are shared and slow."""

import os
import re
import signal
import time

import subprocess

from cases import Case, closed, dump_table, card, lost, opened, read_line, read_trace, refusal, trace_lines, usage
from map_cases import FE_MAP, MAP, fields


def reads_in(trace):
    if not os.path.exists(trace):
        return 0
    with open(trace, "rb") as f:
        return f.read().count(b"fe_reg_read")


def wait_for_reads(trace, count, timeout=60):
    """Waits until the trace shows count reads: the run under test is
    polling. Returns whether it came to that."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if reads_in(trace) >= count:
            return True
        time.sleep(0.02)
    return False


def setup(runner, work, map_file=False):
    if map_file:
        with open(os.path.join(work, "fe.map"), "wb") as f:
            f.write(FE_MAP)
    trace = os.path.join(work, "trace")
    env = runner.env(os.path.join(work, "state"), trace, {})
    quiet = runner.env(os.path.join(work, "state"), None, {})
    return trace, env, quiet


def wait_matches_after_a_change(runner, work):
    trace, env, quiet = setup(runner, work)
    started = runner.start(["1", "3", "-fe_reg_wait", "20", "05", "0f", "120s"], env, cwd=work)
    problems = []
    if not wait_for_reads(trace, 2):
        problems.append("the wait never polled twice")
    runner.run(["1", "3", "-fe_reg_write", "20", "a5"], quiet)
    out, err, status = runner.finish(started, timeout=180)
    if (out, err, status) != (runner.expected_text(read_line(0x20, 0xA5)), b"", 0):
        problems.append(f"wait: {out!r} {err!r} status {status}")
    lines = trace_lines(trace)
    reads = [line for line in lines[1:-1]]
    if lines[0] != opened(1, 3) or lines[-1] != closed(1, 3) or len(reads) < 2 or \
            reads[-1] != read_trace(1, 3, 0x20, 0, 0xA5) or any(r != read_trace(1, 3, 0x20, 0, 0) for r in reads[:-1]):
        problems.append(f"trace: one open, reads of 0x20 until it matched, one close: {lines[:3]}...{lines[-3:]}")
    return problems


def wait_times_out(runner, work):
    trace, env, quiet = setup(runner, work)
    runner.run(["1", "3", "-fe_reg_write", "20", "5a"], quiet)
    begun = time.monotonic()
    out, err, status = runner.run(["1", "3", "-fe_reg_wait", "20", "1", "1", "300ms", "50ms"], env, cwd=work)
    took = time.monotonic() - begun
    problems = []
    match = re.fullmatch(rb"Error, wait Reg=0x0020 Data=5A Expected=01 Mask=01 after (\d+) ms\r?\n", err)
    if out != runner.expected_text(read_line(0x20, 0x5A)) or status != 3 or match is None:
        problems.append(f"wait: {out!r} {err!r} status {status}")
    elif not 300 <= int(match.group(1)) < took * 1000 + 1:
        problems.append(f"waited {match.group(1)} ms, the run took {took * 1000:.0f} ms")
    lines = trace_lines(trace)
    if lines[0] != opened(1, 3) or lines[-1] != closed(1, 3) or len(lines) < 4 or \
            any(line != read_trace(1, 3, 0x20, 0, 0x5A) for line in lines[1:-1]):
        problems.append(f"trace: one open, at least two reads, one close: {lines}")
    return problems


CHANGES = [("21", "07"), ("2f", "80"), ("21", "00")]


def watch_reports_each_change(runner, work):
    """A watch of 0x20-0x2F until interrupted; another run changes three
    bytes, one at a time, each after the watch has swept since the one
    before: the watch reports exactly those."""
    trace, env, quiet = setup(runner, work)
    args = ["1", "3", "-fe_reg_watch", "20", "2f", "0s", "5ms"]
    runner.run(["1", "3", "-fe_reg_write", "2f", "01"], quiet)
    started = runner.start(args, env, cwd=work)
    problems = []
    sweep = 16
    for reg, value in CHANGES:
        seen = reads_in(trace)
        # Two whole sweeps after the last change, so that it has been seen.
        if not wait_for_reads(trace, seen + 2 * sweep):
            problems.append("the watch stopped sweeping")
        runner.run(["1", "3", "-fe_reg_write", reg, value], quiet)
    wait_for_reads(trace, reads_in(trace) + 2 * sweep)
    started[0].send_signal(signal.SIGINT)
    out, err, status = runner.finish(started, timeout=120)
    text = out.decode().replace("\r\n", "\n")
    table = dump_table(0x20, 0x2F, card(r2f=1)).decode()
    changes = re.findall(r"FE CHANGE Reg=0x(\w+) Old=(\w\w) New=(\w\w) At=(\d+)\.(\d\d\d)\n", text)
    want = [("0021", "00", "07"), ("002F", "01", "80"), ("0021", "07", "00")]
    summary = re.search(r"FE WATCH Registers=16 Sweeps=(\d+) Changes=3\n$", text)
    if not text.startswith(table) or [c[:3] for c in changes] != want or summary is None or (err, status) != (b"", 0):
        problems.append(f"watch: {out!r} {err!r} status {status}")
        return problems
    times = [int(c[3]) * 1000 + int(c[4]) for c in changes]
    if times != sorted(times):
        problems.append(f"changes out of time order: {times}")
    lines = trace_lines(trace)
    if lines[0] != opened(1, 3) or lines[-1] != closed(1, 3) or lines.count(closed(1, 3)) != 1:
        problems.append(f"trace: one open, one close at the end: {lines[:2]}...{lines[-2:]}")
    # Whole sweeps are counted; the one under way when the interruption
    # came is cut at its next read, having made fewer than 16.
    reads = sum(1 for line in lines if "fe_reg_read" in line)
    if not int(summary.group(1)) * 16 <= reads < (int(summary.group(1)) + 1) * 16:
        problems.append(f"{summary.group(1)} sweeps, but the trace has {reads} reads")
    return problems


def watch_for_a_time(runner, work):
    """A watch with a duration ends by itself, summary and close."""
    trace, env, quiet = setup(runner, work)
    begun = time.monotonic()
    out, err, status = runner.run(["1", "3", "-fe_reg_watch", "20", "21", "400ms", "50ms"], env, cwd=work)
    took = time.monotonic() - begun
    text = out.decode().replace("\r\n", "\n")
    problems = []
    summary = re.fullmatch(re.escape(dump_table(0x20, 0x21, card()).decode()) +
                           r"FE WATCH Registers=2 Sweeps=(\d+) Changes=0\n", text)
    if summary is None or (err, status) != (b"", 0):
        return [f"watch: {out!r} {err!r} status {status}"]
    if not 2 <= int(summary.group(1)) <= 9 or took < 0.4:
        problems.append(f"{summary.group(1)} sweeps in {took:.2f} s")
    lines = trace_lines(trace)
    if lines[-1] != closed(1, 3):
        problems.append(f"no close at the end: {lines[-2:]}")
    return problems


def watch_with_a_map(runner, work):
    """With the map: rclr registers are not read, and a change names its
    fields."""
    trace, env, quiet = setup(runner, work, map_file=True)
    started = runner.start(MAP + ["1", "3", "-fe_reg_watch", "1f", "30", "0s", "5ms"], env, cwd=work)
    problems = []
    if not wait_for_reads(trace, 2 * 17):
        problems.append("the watch never swept twice")
    runner.run(["1", "3", "-fe_reg_write", "20", "12"], quiet)
    wait_for_reads(trace, reads_in(trace) + 2 * 17)
    started[0].send_signal(signal.SIGINT)
    out, err, status = runner.finish(started, timeout=120)
    text = out.decode().replace("\r\n", "\n")
    table = dump_table(0x1F, 0x30, card()).decode().replace("0x0030: 00", "0x0030: --")
    want = re.escape(table) + r"FE CHANGE Reg=0x0020 Old=00 New=12 At=\d+\.\d\d\d\n" + \
        re.escape("FE FIELDS Reg=EQ_CTRL LOOP=0->1 EQ=short->long\n") + r"FE WATCH Registers=18 Sweeps=\d+ Changes=1\n"
    if re.fullmatch(want, text) is None or (err, status) != (b"", 0):
        problems.append(f"watch: {out!r} {err!r} status {status}")
    if any("reg=0x00000030" in line for line in trace_lines(trace)):
        problems.append("the rclr register was read")
    return problems


TIME_CASES = [
    Case("a wait that matches after another run's write", [], check=wait_matches_after_a_change),
    Case("a wait that times out", [], check=wait_times_out),
    Case("a wait that matches at once", ["1", "3", "-fe_reg_wait", "20", "0", "1", "0ms"], out=read_line(0x20, 0),
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0), closed(1, 3)]),
    Case("a wait whose read fails", ["1", "3", "-fe_reg_wait", "10000", "0", "1", "5s"],
         err=b"Error, velkaro_fe_reg_read failed -22\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0x10000, -22), closed(1, 3)]),
    Case("a wait for a field by its value name", MAP + ["1", "3", "-fe_reg_wait", "EQ_CTRL.EQ", "long", "5s"],
         files={"fe.map": FE_MAP}, before=[["1", "3", "-fe_reg_write", "20", "12"]],
         out=read_line(0x20, 0x12) + fields("EQ_CTRL LOOP=1 EQ=long"),
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0x12), closed(1, 3)]),
    Case("a watch reports each change that another run makes", [], check=watch_reports_each_change,
         needs=("signals",)),
    Case("a watch for a time ends by itself", [], check=watch_for_a_time),
    Case("a watch with a map", [], check=watch_with_a_map, needs=("signals",)),
    Case("a watch whose read fails", ["1", "3", "-fe_reg_watch", "fffe", "10000", "10s"], merged=True,
         out=dump_table(0xFFFE, 0x10000, card()) + b"Error, velkaro_fe_reg_read failed -22\n"
             b"FE WATCH Registers=3 Sweeps=1 Changes=0\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0xFFFE, 0, 0), read_trace(1, 3, 0xFFFF, 0, 0),
                read_trace(1, 3, 0x10000, -22), closed(1, 3)]),
    usage("a timeout without its unit", ["1", "3", "-fe_reg_wait", "20", "1", "1", "300"],
          refusal('timeout "300" is not a duration (digits, then ms or s: 250ms, 5s)')),
    usage("a timeout in hours", ["1", "3", "-fe_reg_wait", "20", "1", "1", "2h"],
          refusal('timeout "2h" is not a duration (digits, then ms or s: 250ms, 5s)')),
    usage("a timeout of more than 24 hours", ["1", "3", "-fe_reg_wait", "20", "1", "1", "86401s"],
          refusal('timeout "86401s" is more than 24 hours')),
    usage("an interval of 0ms", ["1", "3", "-fe_reg_watch", "20", "2f", "1s", "0ms"],
          refusal('interval "0ms" is less than 1ms')),
    usage("a wait with a mask of no bit", ["1", "3", "-fe_reg_wait", "20", "1", "100", "1s"],
          refusal('mask "100" checks no bit of the byte')),
    Case("a watch range backwards", ["1", "3", "-fe_reg_watch", "20", "1f", "1s"], status=2, trace=[],
         err=b"feregtool: -fe_reg_watch: the last register is below the first\n"),
]


def interrupted(runner, work, args, sig):
    """A run interrupted by sig while it polls: it ends as the issue says,
    the channel closed."""
    trace, env, quiet = setup(runner, work)
    started = runner.start(args, env, cwd=work)
    problems = []
    if not wait_for_reads(trace, 3):
        problems.append("the run never polled")
    started[0].send_signal(sig)
    out, err, status = runner.finish(started, timeout=60)
    return problems, out, err, status, trace_lines(trace)


def wait_interrupted(sig):
    def check(runner, work):
        problems, out, err, status, lines = interrupted(runner, work,
                                                        ["1", "3", "-fe_reg_wait", "20", "1", "1", "120s"], sig)
        if out != runner.expected_text(read_line(0x20, 0)) or status != 3 or \
                re.fullmatch(rb"Error, wait Reg=0x0020 Data=00 Expected=01 Mask=01 after \d+ ms\r?\n", err) is None:
            problems.append(f"wait: {out!r} {err!r} status {status}")
        if lines[-1] != closed(1, 3):
            problems.append(f"no close at the end: {lines[-2:]}")
        return problems
    return check


def watch_interrupted(sig):
    return lambda runner, work: watch_interrupted_by(runner, work, sig)


def watch_interrupted_by(runner, work, sig):
    problems, out, err, status, lines = interrupted(runner, work, ["1", "3", "-fe_reg_watch", "20", "20", "0s", "1ms"],
                                                    sig)
    text = out.decode().replace("\r\n", "\n")
    if re.fullmatch(re.escape(dump_table(0x20, 0x20, card()).decode()) + r"FE WATCH Registers=1 Sweeps=\d+ Changes=0\n",
                    text) is None or (err, status) != (b"", 0):
        problems.append(f"watch: {out!r} {err!r} status {status}")
    if lines[-1] != closed(1, 3):
        problems.append(f"no close at the end: {lines[-2:]}")
    return problems


# SIGINT is Ctrl-C, which wine hands a Windows program as its Ctrl+C;
# SIGTERM has no Windows counterpart. 32-bit wine under qemu crashes on a
# signal, so there these are skipped, and counted.
TIME_CASES += [
    Case("a wait stopped by SIGINT closes the channel", [], check=wait_interrupted(signal.SIGINT), needs=("signals",)),
    Case("a wait stopped by SIGTERM closes the channel", [], check=wait_interrupted(signal.SIGTERM), needs=("posix",)),
    Case("a watch stopped by SIGINT closes the channel", [], check=watch_interrupted(signal.SIGINT),
         needs=("signals",)),
    # The terminal closed: as interrupted, with the summary and the close.
    Case("a wait stopped by SIGHUP closes the channel", [], check=wait_interrupted(signal.SIGHUP), needs=("posix",)),
    Case("a watch stopped by SIGHUP closes the channel", [], check=watch_interrupted(signal.SIGHUP),
         needs=("posix",)),
]

def watch_whose_reader_leaves(runner, work):
    """A watch piped to a reader that reads the table and leaves (as head
    does); then another run changes a register. The watch ends by itself,
    soon, with no read after the one whose line was lost, the channel
    closed, status 1 and the reason on standard error."""
    trace, env, quiet = setup(runner, work)
    # Standard error to a file: under wine the server inherits the streams,
    # and a pipe would stay open after the run.
    with open(os.path.join(work, "err"), "w+b") as err_file:
        proc = subprocess.Popen(runner.command + ["1", "3", "-fe_reg_watch", "20", "2f", "0s", "5ms"],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err_file,
                                env=env, cwd=work)
        problems = []
        table = [proc.stdout.readline() for _ in range(3)]
        if b"".join(table).replace(b"\r\n", b"\n") != dump_table(0x20, 0x2F, card()):
            problems.append(f"table: {table}")
        if not wait_for_reads(trace, 3 * 16):
            problems.append("the watch never swept")
        proc.stdout.close()
        runner.run(["1", "3", "-fe_reg_write", "21", "7"], quiet)
        try:
            status = proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            return problems + ["the watch went on after its reader had gone"]
        err_file.seek(0)
        err = err_file.read()
    # Windows learns of the gone reader from the line it fails to print.
    want = lost("Invalid argument" if runner.windows else "Broken pipe")
    if (runner.as_written(err), status) != (runner.expected_text(want), 1):
        problems.append(f"{err!r}, status {status}")
    lines = trace_lines(trace)
    changed = read_trace(1, 3, 0x21, 0, 7)
    last_read = [line for line in lines if "fe_reg_read" in line][-1]
    if lines[-1] != closed(1, 3) or (changed in lines and last_read != changed):
        problems.append(f"trace: reads until the gone reader was known, then the close: {lines[-3:]}")
    return problems


def watch_whose_reader_leaves_quietly(runner, work):
    """A watch piped to a reader that reads the table and leaves (as head
    -3 does), while no register changes: the watch has no line to print,
    and learns at its next poll all the same that nobody reads it. It ends
    by itself, with no sweep begun once the reader had gone (at most the one
    under way then), the channel closed, status 1 and the reason on standard
    error. On Windows the pipe is one that Windows made (see through_head)."""
    trace, env, quiet = setup(runner, work)
    # Not for ever: a watch that goes on ends by itself after the test has failed.
    args = ["1", "3", "-fe_reg_watch", "20", "2f", "90s", "50ms"]
    problems = []
    with open(os.path.join(work, "out"), "w+b") as out_file, open(os.path.join(work, "err"), "w+b") as err_file:
        if runner.windows:
            # The reader shows the lines once it has left.
            proc = subprocess.Popen(runner.through_head(3, args), stdin=subprocess.DEVNULL, stdout=out_file,
                                    stderr=err_file, env=env, cwd=work)
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                out_file.seek(0)
                table = out_file.read()
                if table.count(b"\n") >= 3:
                    break
                time.sleep(0.02)
        else:
            proc = subprocess.Popen(runner.command + args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=err_file, env=env, cwd=work)
            table = b"".join(proc.stdout.readline() for _ in range(3))
            proc.stdout.close()
        read_when_gone = reads_in(trace)
        try:
            status = proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            return [f"the watch went on after its reader had gone (table {table!r})"]
        err_file.seek(0)
        err = err_file.read()
    if table.replace(b"\r\n", b"\n") != dump_table(0x20, 0x2F, card()):
        problems.append(f"table: {table!r}")
    want = lost("Invalid argument" if runner.windows else "Broken pipe")
    if (runner.as_written(err), status) != (runner.expected_text(want), 1):
        problems.append(f"{err!r}, status {status}")
    lines = trace_lines(trace)
    reads = lines[1:-1]
    sweep = [read_trace(1, 3, reg, 0, 0) for reg in range(0x20, 0x30)]
    if lines[0] != opened(1, 3) or lines[-1] != closed(1, 3) or len(reads) % 16 != 0 or \
            reads != sweep * (len(reads) // 16):
        problems.append(f"trace: one open, whole sweeps of 0x20-0x2F, one close: {lines[:3]}...{lines[-3:]}")
    if len(reads) > read_when_gone + 16:
        problems.append(f"{len(reads) - read_when_gone} reads after the reader had gone, more than one sweep")
    return problems


def latch_reads(runner, work, args, clear_after):
    """A wait on the alarm latch, which a read clears on a real card and
    here reads 41 until another run clears it after clear_after polls (or
    never): each read that shows a bit is printed, then the last as ever."""
    trace, env, quiet = setup(runner, work, map_file=True)
    runner.run(["1", "3", "-fe_reg_write", "30", "41"], quiet)
    started = runner.start(MAP + ["1", "3", "-fe_reg_wait", "ALARM_LATCH.LOS_SEEN"] + args, env, cwd=work)
    problems = []
    if clear_after is not None:
        if not wait_for_reads(trace, clear_after):
            problems.append("the wait never polled")
        runner.run(["1", "3", "-fe_reg_write", "30", "0"], quiet)
    out, err, status = runner.finish(started, timeout=180)
    reads = [line for line in trace_lines(trace) if "fe_reg_read" in line]
    shown = reads.count(read_trace(1, 3, 0x30, 0, 0x41))
    want = (read_line(0x30, 0x41) + fields("ALARM_LATCH LOS_SEEN=1")) * shown
    if clear_after is not None:
        want += read_line(0x30, 0) + fields("ALARM_LATCH LOS_SEEN=0")
    if out != runner.expected_text(want) or shown < 2:
        problems.append(f"{shown} reads that showed the latch, stdout {out!r}")
    return problems, err, status


def latch_cleared_meanwhile(runner, work):
    problems, err, status = latch_reads(runner, work, ["0", "120s", "20ms"], 3)
    return problems + ([] if (err, status) == (b"", 0) else [f"{err!r} status {status}"])


def latch_never_cleared(runner, work):
    problems, err, status = latch_reads(runner, work, ["0", "300ms", "50ms"], None)
    if status != 3 or re.fullmatch(rb"Error, wait Reg=0x0030 Data=41 Expected=00 Mask=01 after \d+ ms\r?\n", err) is None:
        problems.append(f"{err!r} status {status}")
    return problems


# A read of a read-clear register that shows a bit has cleared it: a wait
# prints it, or the alarm it showed would never be seen.
TIME_CASES += [
    Case("a wait on a read-clear register prints each read that shows a bit", [], check=latch_cleared_meanwhile),
    Case("a wait on a read-clear register that times out prints them all", [], check=latch_never_cleared),
    Case("a wait on a read-clear register that matches at once prints one read",
         MAP + ["1", "3", "-fe_reg_wait", "alarm_latch.los_seen", "0", "5s"], files={"fe.map": FE_MAP},
         out=read_line(0x30, 0) + fields("ALARM_LATCH LOS_SEEN=0"),
         trace=[opened(1, 3), read_trace(1, 3, 0x30, 0, 0), closed(1, 3)]),
]


# Output that nobody reads stops a run over time as it stops any other.
TIME_CASES += [
    # A pipe whose reader has gone is known without writing to it. (The C
    # library of Windows calls a pipe being closed an invalid argument.)
    Case("a wait whose reader has gone reads nothing", ["1", "3", "-fe_reg_wait", "20", "1", "1", "120s"],
         stdout="gone", err=lost("Broken pipe"), windows_err=lost("Invalid argument"), status=1,
         trace=[opened(1, 3), closed(1, 3)]),
    # The device refuses every line: known before the first sweep.
    Case("a watch to a full device reads nothing", ["1", "3", "-fe_reg_watch", "20", "21", "0s"],
         stdout="full", err=lost("No space left on device"), status=1, trace=[opened(1, 3), closed(1, 3)]),
    Case("a watch whose reader leaves ends", [], check=watch_whose_reader_leaves),
    Case("a watch whose reader leaves while nothing changes ends", [], check=watch_whose_reader_leaves_quietly),
]

GROUPS = {"time": TIME_CASES}
