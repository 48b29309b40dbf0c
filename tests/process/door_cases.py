"""The card's one door: an interruption or a lost line of output stops the
run at the next register access, whichever operation is in the middle of
which loop. Each case counts, in the simulated card's trace, the accesses
made after the signal or after the first line that could not be written.
No case asserts a time beyond generous bounds."""

import json as json_module
import os
import re
import signal
import time

import json_check
from cases import Case, closed, lost, opened, read_line, trace_lines
from time_cases import setup

def slow(runner):
    """Each access takes this long, so that a step of 256 registers takes
    seconds and a signal lands in the middle of it; longer under wine,
    whose console control handler runs on a thread of its own, some
    milliseconds after the signal."""
    return {"VELKARO_SIM_DELAY_MS": "60" if runner.windows else "20"}

SET_256 = b"".join(f"{0x100 + i:x} {i & 0xFF:x}\n".encode() for i in range(256))

# A step of 256 register accesses, as a sequence's line; the files it needs.
LONG_STEPS = {
    "load": (b"-fe_reg_load many.set", {"many.set": SET_256}),
    "dump": (b"-fe_reg_dump 100 1ff", {}),
    "save": (b"-fe_reg_save 100 1ff", {}),
    "compare": (b"-fe_reg_compare many.set", {"many.set": SET_256}),
}


def accesses(lines):
    return [line for line in lines if line.startswith(("fe_reg_read", "fe_reg_write"))]


def write_files(work, files):
    for name, content in files.items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(content)


def wait_for_accesses(trace, count, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if len(accesses(trace_lines(trace))) >= count:
            return True
        time.sleep(0.01)
    return False


def interrupt_when(runner, work, args, trace, env, count, sig):
    """Runs args, and sends sig once the trace shows count accesses.
    Returns the run's output, the accesses counted right after the signal
    was sent, and the trace at the end."""
    started = runner.start(args, env, cwd=work)
    came = wait_for_accesses(trace, count)
    started[0].send_signal(sig)
    at_signal = len(accesses(trace_lines(trace)))
    out, err, status = runner.finish(started, timeout=120)
    return came, out, err, status, at_signal, trace_lines(trace)


def door_after_signal(problems, at_signal, lines):
    """At most one access after the signal (the one under way), then the close."""
    after = len(accesses(lines)) - at_signal
    if after > 1:
        problems.append(f"{after} accesses after the signal")
    if not lines or lines[-1] != closed(1, 3):
        problems.append(f"the channel was not closed last: {lines[-2:]}")


def interrupted_in_a_sequence(op, last, sig):
    def check(runner, work):
        """A long step of a sequence, interrupted in its middle: the step
        ends at its next access, the run stops there with its stop line and
        status 3, and no later step is made."""
        text, files = LONG_STEPS[op]
        steps = [b"-fe_reg_write 300 1", text] + ([] if last else [b"-fe_reg_write 301 2"])
        write_files(work, dict(files, **{"run.seq": b"\n".join(steps) + b"\n"}))
        trace, env, _ = setup(runner, work)
        env.update(slow(runner))
        came, out, err, status, at_signal, lines = interrupt_when(
            runner, work, ["1", "3", "-fe_reg_run", "run.seq"], trace, env, 1 + 20, sig)
        problems = [] if came else ["the step never got under way"]
        want = f"Error, run stopped at run.seq:2, 1 of {len(steps)} steps done\n".encode()
        if (err, status) != (runner.expected_text(want), 3):
            problems.append(f"run: {err!r} status {status}")
        door_after_signal(problems, at_signal, lines)
        made = len(accesses(lines)) - 1
        if not 20 <= made < 256:
            problems.append(f"the step made {made} of its 256 accesses: it was not cut")
        if any("reg=0x00000301" in line for line in lines):
            problems.append("the step after the interrupted one was made")
        return problems
    return check


INTERRUPTED_ALONE = {
    # operation: (arguments, what its registers are)
    "load": (["-fe_reg_load", "many.set"], "fe_reg_write"),
    "dump": (["-fe_reg_dump", "100", "1ff"], "fe_reg_read"),
    "save": (["-fe_reg_save", "100", "1ff"], "fe_reg_read"),
    "compare": (["-fe_reg_compare", "many.set"], "fe_reg_read"),
}


def interrupted_alone(op, json=False):
    def check(runner, work):
        """A long command interrupted: it stops at its next access, says
        before which register and how far it got, and ends with status 3;
        a compare prints no count of what it did not compare, a dump the
        table of what it read. With --json, a stopped object says the same."""
        args, call = INTERRUPTED_ALONE[op]
        write_files(work, {"many.set": SET_256})
        trace, env, _ = setup(runner, work)
        env.update(slow(runner))
        options = ["--json"] if json else []
        came, out, err, status, at_signal, lines = interrupt_when(
            runner, work, options + ["1", "3"] + args, trace, env, 20, signal.SIGINT)
        problems = [] if came else ["the step never got under way"]
        made = [line for line in accesses(lines) if line.startswith(call)]
        done = len(made)
        want = (f"Error, -fe_reg_{op} interrupted before Reg=0x{0x100 + done:04X}, "
                f"{done} of 256 registers done\n").encode()
        if (err, status) != (runner.expected_text(want), 3):
            problems.append(f"run: {err!r} status {status}, want {want!r} after {done} accesses")
        door_after_signal(problems, at_signal, lines)
        text = out.replace(b"\r\n", b"\n")
        if json:
            objects = [json_module.loads(line) for line in text.splitlines()]
            for obj in objects:
                problems += [f"{obj}: {e.message}" for e in json_check.validator().iter_errors(obj)]
            want_last = {"type": "stopped", "operation": f"-fe_reg_{op}", "reg": 0x100 + done, "done": done,
                         "registers": 256}
            if not objects or objects[-1] != want_last:
                problems.append(f"last object {objects[-1:]}, want {want_last}")
            return problems
        if op == "compare" and b"FE COMPARE" in text:
            problems.append("a compare cut short printed its count")
        if op == "dump":
            rows = [row for row in text.split(b"\n") if row.startswith(b"0x")]
            cells = sum(len(row.split()) - 1 for row in rows)
            if cells != done:
                problems.append(f"the table shows {cells} registers, {done} were read")
        saved = text.count(b"\n0x")
        if op == "save" and saved != done:
            problems.append(f"the save printed {saved} lines for {done} reads")
        return problems
    return check


def watch_interrupted_mid_sweep(runner, work):
    """A watch until interrupted over a range that takes seconds to sweep:
    Ctrl-C ends it at the next access, not at the end of the sweep; it
    ends as a watch ends, with its summary and status 0."""
    trace, env, _ = setup(runner, work)
    env.update(slow(runner))
    # The first sweep, and 20 reads into the second.
    came, out, err, status, at_signal, lines = interrupt_when(
        runner, work, ["1", "3", "-fe_reg_watch", "100", "1ff", "0s", "1ms"], trace, env, 256 + 20, signal.SIGINT)
    problems = [] if came else ["the second sweep never got under way"]
    if re.search(rb"FE WATCH Registers=256 Sweeps=1 Changes=0\r?\n$", out) is None or (err, status) != (b"", 0):
        problems.append(f"watch: ...{out[-80:]!r} {err!r} status {status}")
    door_after_signal(problems, at_signal, lines)
    return problems


def a_wait_interrupted_reads_no_more(runner, work):
    """A wait interrupted between its reads makes no further read: it shows
    its last read, says how long it waited, status 3."""
    trace, env, _ = setup(runner, work)
    came, out, err, status, at_signal, lines = interrupt_when(
        runner, work, ["1", "3", "-fe_reg_wait", "20", "1", "1", "120s", "2s"], trace, env, 1, signal.SIGINT)
    problems = [] if came else ["the wait never read"]
    if out.replace(b"\r\n", b"\n") != b"\nFE READ Reg=0x0020 Data=00\n" or status != 3 or \
            re.fullmatch(rb"Error, wait Reg=0x0020 Data=00 Expected=01 Mask=01 after \d+ ms\r?\n", err) is None:
        problems.append(f"wait: {out!r} {err!r} status {status}")
    if len(accesses(lines)) != at_signal:
        problems.append(f"a read after the signal: {lines}")
    return problems


def progress_of_a_long_step_interrupted(runner, work):
    """At a terminal, a long step of a sequence shows its registers beside
    the steps; Ctrl-C stops the run, and the progress is erased, the stop
    line alone left on the screen."""
    import shlex
    from terminal_cases import Terminal, terminal_env
    write_files(work, {"steps.seq": b"-fe_reg_write 300 1\n-fe_reg_save 100 2ff\n"})
    _, env, _ = setup(runner, work)
    term = Terminal(work, ["sh", "-c", "exec " + shlex.join(runner.command + ["1", "3", "-fe_reg_run", "steps.seq"])
                           + " > out.txt"], terminal_env(env, VELKARO_SIM_DELAY_MS="10"))
    problems = []
    try:
        if term.wait_for(r"1/2 steps, \d+/512 registers") is None:
            problems.append(f"no progress of the step: {term.screen()[-500:]!r}")
        term.keys("C-c")
        end = term.wait_for(r"END \d+", timeout=120)
        if end is None or "END 3" not in end or "Error, run stopped at steps.seq:2, 1 of 2 steps done" not in end:
            problems.append(f"no stop line, or not status 3: {(end or term.screen())[-500:]!r}")
        elif re.search(r"\d+/\d+ (registers|steps)", end):
            problems.append(f"progress left on the screen: {end[-500:]!r}")
    finally:
        term.close()
    return problems


def lost_in_repeated_steps(stdout):
    def check(runner, work):
        """A sequence of the same step again and again, to a stream that
        refuses every line from the start (a full device, a stream closed, a
        reader gone): known before the first access, in text and in JSON,
        so the card is not read at all."""
        problems = []
        with_set = {"one.set": b"20 0\n"}
        for step in (b"-fe_reg_read 20", b"-fe_reg_verify 20 0", b"-fe_reg_modify 20 1 1",
                     b"-fe_reg_compare one.set"):
            for form in ("text", "json"):
                write_files(work, dict(with_set, **{"run.seq": (step + b"\n") * 300}))
                trace = os.path.join(work, "trace")
                if os.path.exists(trace):
                    os.remove(trace)
                env = runner.env(os.path.join(work, "state"), trace, {})
                options = ["--json"] if form == "json" else []
                out, err, status = runner.run(options + ["1", "3", "-fe_reg_run", "run.seq"], env, cwd=work,
                                              stdout=stdout)
                lines = trace_lines(trace)
                made = accesses(lines)
                if made:
                    problems.append(f"{step.decode()} {form}: {len(made)} accesses: {made[:3]}")
                if status != 1 or not err.startswith(b"feregtool: cannot write standard output: ") or \
                        lines[:1] != [opened(1, 3)] or lines[-1:] != [closed(1, 3)]:
                    problems.append(f"{step.decode()} {form}: {err!r} status {status}, trace ends {lines[-1:]}")
        return problems
    return check


def lost_in_the_middle(runner, work):
    """A sequence of reads whose output reaches the file-size limit in the
    middle of the run: the card is read once for each line written whole,
    once more for the line that met the limit, and no more."""
    import threading
    problems = []
    limit = 100
    write_files(work, {"run.seq": b"-fe_reg_read 20\n" * 50})
    # The trace goes through a FIFO, which no file-size limit cuts.
    trace = os.path.join(work, "trace.fifo")
    os.mkfifo(trace)
    for options, line in (([], b"\nFE READ Reg=0x0020 Data=00\n"), (["--json"], b'{"type":"read","reg":32,"data":0,"step":1}\n')):
        got = []
        reader = os.open(trace, os.O_RDONLY | os.O_NONBLOCK)
        keeper = os.open(trace, os.O_WRONLY)  # so that the reader sees no end until the run is over
        os.set_blocking(reader, True)

        def read_trace():
            while True:
                chunk = os.read(reader, 65536)
                if not chunk:
                    return
                got.append(chunk)
        thread = threading.Thread(target=read_trace)
        thread.start()
        env = runner.env(os.path.join(work, "state"), trace, {})
        out, err, status = runner.run(options + ["1", "3", "-fe_reg_run", "run.seq"], env, cwd=work, fsize=limit)
        os.close(keeper)
        thread.join(timeout=30)
        os.close(reader)
        reads = len(accesses(b"".join(got).decode().splitlines()))
        want = limit // len(line) + 1
        if reads != want or status != 1 or err != lost("File too large"):
            problems.append(f"{options}: {reads} reads (want {want}), {err!r} status {status}")
    return problems


def lost_single(args, accesses_text, accesses_json, files=None):
    def check(runner, work):
        """A long command whose output is lost makes no access after the
        first line that could not be written."""
        problems = []
        write_files(work, files or {})
        for options, want in (([], accesses_text), (["--json"], accesses_json)):
            trace = os.path.join(work, "trace")
            if os.path.exists(trace):
                os.remove(trace)
            env = runner.env(os.path.join(work, "state"), trace, {})
            out, err, status = runner.run(options + args, env, cwd=work, stdout="full")
            made = len(accesses(trace_lines(trace)))
            if made != want or (err, status) != (runner.expected_text(lost("No space left on device")), 1):
                problems.append(f"{options}: {made} accesses (want {want}), {err!r} status {status}")
        return problems
    return check


def ignored_signal_stays_ignored(runner, work):
    """A run started with SIGHUP ignored (nohup, a script's background job)
    is not stopped by it: whoever started it asked for that."""
    import shlex
    import subprocess
    write_files(work, {"some.set": SET_256[:SET_256.index(b"140 40")]})
    trace, env, _ = setup(runner, work)
    env.update(slow(runner))
    command = "trap '' HUP; exec " + shlex.join(runner.command + ["1", "3", "-fe_reg_load", "some.set"])
    proc = subprocess.Popen(["sh", "-c", command], cwd=work, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    problems = [] if wait_for_accesses(trace, 10) else ["the load never got under way"]
    proc.send_signal(signal.SIGHUP)
    err = proc.communicate(timeout=120)[1]
    writes = [line for line in accesses(trace_lines(trace)) if line.startswith("fe_reg_write")]
    if (proc.returncode, err, len(writes)) != (0, b"", 64):
        problems.append(f"status {proc.returncode}, {err!r}, {len(writes)} of 64 writes")
    return problems


def wait_until_blocked(trace):
    """Waits until a run whose pipe is full is blocked on it: its trace has
    stopped growing for a second and a half (at most a minute); a run
    slowed by a busy machine can pause for half a second and go on."""
    before = -1
    still = 0
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        now = len(accesses(trace_lines(trace)))
        still = still + 1 if now == before and now > 0 else 0
        if still == 3:
            return
        before = now
        time.sleep(0.5)


def end_after_signal(proc, problems):
    """The standard error of a run signalled to end, which must end within
    30 s (else it is killed, and that is a problem)."""
    import subprocess
    try:
        return proc.communicate(timeout=30)[1]
    except subprocess.TimeoutExpired:
        proc.kill()
        problems.append("still blocked 30 s after SIGTERM")
        return proc.communicate()[1]


def blocked_on_a_full_pipe(runner, work):
    """A save whose reader takes nothing blocks on its output; SIGTERM ends
    it there (as timeout(1) would), its output lost and said so, with no
    access after the signal but the one under way."""
    import subprocess
    trace, env, _ = setup(runner, work)
    reader, writer = os.pipe()
    proc = subprocess.Popen(runner.command + ["1", "3", "-fe_reg_save", "0", "ffff"], cwd=work, env=env,
                            stdout=writer, stderr=subprocess.PIPE)
    os.close(writer)
    problems = []
    wait_until_blocked(trace)
    proc.send_signal(signal.SIGTERM)
    at_signal = len(accesses(trace_lines(trace)))
    err = end_after_signal(proc, problems)
    os.close(reader)
    if proc.returncode != 1 or runner.as_written(err) != lost("Interrupted system call"):
        problems.append(f"status {proc.returncode}, {err!r}")
    door_after_signal(problems, at_signal, trace_lines(trace))
    return problems


def json_writes_on_a_full_pipe(runner, work):
    """With --json a write's object follows the write: a load whose reader
    takes nothing waits, before its next write, for room in the pipe, so
    that SIGTERM there leaves no write without its object."""
    import subprocess
    import threading
    trace, env, _ = setup(runner, work)
    write_files(work, {"big.set": b"".join(b"%X %X\n" % (r, r & 0xFF) for r in range(0x4000))})
    reader, writer = os.pipe()
    proc = subprocess.Popen(runner.command + ["--json", "1", "3", "-fe_reg_load", "big.set"], cwd=work,
                            env=env, stdout=writer, stderr=subprocess.PIPE)
    os.close(writer)
    problems = []
    wait_until_blocked(trace)
    proc.send_signal(signal.SIGTERM)
    # What the pipe holds is read now, as its reader would have.
    got = []
    drain = threading.Thread(target=lambda: got.append(os.read(reader, 1 << 24) or b""))
    drain.start()
    err = end_after_signal(proc, problems)
    drain.join()
    while True:
        more = os.read(reader, 1 << 20)
        if not more:
            break
        got.append(more)
    os.close(reader)
    out = b"".join(got)
    objects = out.count(b'"type":"write"')
    writes = sum(1 for line in trace_lines(trace) if line.startswith("fe_reg_write"))
    if writes == 0 or objects != writes:
        problems.append(f"{writes} writes made, {objects} write objects printed")
    if not out.endswith(b"}\n"):
        problems.append(f"output cut in an object: {out[-60:]!r}")
    if proc.returncode != 1 or runner.as_written(err) != lost("Interrupted system call"):
        problems.append(f"status {proc.returncode}, {err!r}")
    return problems


def long_interval_reader_gone(args):
    def check(runner, work):
        """A wait or a watch with a long interval between its reads ends
        soon after its output's reader has gone, not at its next read: the
        channel is not held open for nobody."""
        import subprocess
        trace, env, _ = setup(runner, work)
        reader, writer = os.pipe()
        start = time.monotonic()
        proc = subprocess.Popen(runner.command + args, cwd=work, env=env, stdout=writer,
                                stderr=subprocess.PIPE)
        os.close(writer)
        problems = []
        wait_for_accesses(trace, 1)
        time.sleep(1)
        os.close(reader)
        try:
            err = proc.communicate(timeout=60)[1]
        except subprocess.TimeoutExpired:
            proc.kill()
            err = proc.communicate()[1]
        took = time.monotonic() - start
        # The interval is 30 s: ended within a third of it is ended at once,
        # however slow the machine.
        if took > 10:
            problems.append(f"ended {took:.1f} s after it began")
        if proc.returncode != 1 or runner.as_written(err) != lost("Broken pipe"):
            problems.append(f"status {proc.returncode}, {err!r}")
        lines = trace_lines(trace)
        if not lines or lines[-1] != closed(1, 3):
            problems.append(f"the channel was not closed last: {lines[-2:]}")
        return problems
    return check


def json_writes_under_a_file_size_limit(runner, work):
    """Under a file-size limit, a JSON write is made only while the output
    has room for its object: every write made has its object whole, and
    the run stops, its output lost, before the first that would not fit."""
    problems = []
    write_files(work, {"l.set": b"".join(b"%X %X\n" % (r, r) for r in range(200))})
    # The channel's file is made first, with no limit: the card's own file
    # would not grow under it.
    runner.run(["1", "3", "-fe_reg_write", "0", "0"], runner.env(os.path.join(work, "state"), None, {}))
    trace = os.path.join(work, "trace")
    env = runner.env(os.path.join(work, "state"), trace, {})
    out, err, status = runner.run(["--json", "1", "3", "-fe_reg_load", "l.set"], env, cwd=work, fsize=4096)
    writes = sum(1 for line in trace_lines(trace) if line.startswith("fe_reg_write"))
    objects = out.count(b'"type":"write"')
    if writes == 0 or writes != objects or not out.endswith(b"}\n"):
        problems.append(f"{writes} writes made, {objects} objects, output ends {out[-40:]!r}")
    if status != 1 or err != lost("File too large"):
        problems.append(f"status {status}, {err!r}")
    return problems


def wait_interrupted_before_its_read(runner, work):
    """A wait interrupted while the channel opens (made slow with strace)
    has no read to show: it says where it stopped, status 3."""
    import subprocess
    trace, env, quiet = setup(runner, work)
    state = os.path.join(work, "state")
    runner.run(["1", "3", "-fe_reg_write", "21", "0"], quiet)
    # A leak check cannot stop a traced process's threads; under strace it
    # would fail the run for that alone.
    env = dict(env, ASAN_OPTIONS=":".join(filter(None, (env.get("ASAN_OPTIONS"), "detect_leaks=0"))))
    command = ["strace", "-f", "-o", os.devnull, "-P", state, "-e", "inject=openat:delay_enter=1500000"]
    # SIGINT as a terminal's user sends it: not ignored, as a background
    # job of a script would have it.
    proc = subprocess.Popen(command + runner.command + ["1", "3", "-fe_reg_wait", "20", "1", "1", "5s"], cwd=work,
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    # The tool is strace's child; the signal is the tool's alone. strace
    # may start a short-lived child of its own first, to try the system.
    tool = None
    deadline = time.monotonic() + 10
    while tool is None and time.monotonic() < deadline:
        try:
            with open(f"/proc/{proc.pid}/task/{proc.pid}/children") as f:
                for child in f.read().split():
                    with open(f"/proc/{child}/comm") as comm:
                        if comm.read().strip() != "strace":
                            tool = int(child)
        except (OSError, ValueError):
            pass
        if tool is None:
            time.sleep(0.01)
    # Sent once the tool catches it, before its open, which strace holds.
    while tool is not None and time.monotonic() < deadline + 20:
        try:
            with open(f"/proc/{tool}/status") as f:
                caught = int(re.search(r"SigCgt:\s*([0-9a-f]+)", f.read()).group(1), 16)
        except OSError:
            tool = None  # ended already: what it printed says why
            break
        if caught & (1 << (signal.SIGINT - 1)):
            break
        time.sleep(0.01)
    if tool is not None:
        os.kill(tool, signal.SIGINT)
    out, err = proc.communicate(timeout=60)
    want = b"Error, -fe_reg_wait interrupted before Reg=0x0020, 0 of 1 registers done\n"
    lines = trace_lines(trace)
    if (out, runner.as_written(err), proc.returncode) != (b"", want, 3) or accesses(lines):
        return [f"run: {out!r} {err!r} status {proc.returncode}, trace {lines}"]
    return []


def watch_cut_in_its_first_sweep_after_a_failure(runner, work):
    """A watch interrupted in its first sweep, after a read failed: the
    failure is said, the summary counts the registers reached, status 1."""
    trace, env, _ = setup(runner, work)
    env.update(slow(runner))
    came, out, err, status, at_signal, lines = interrupt_when(
        runner, work, ["1", "3", "-fe_reg_watch", "fff0", "100ff", "0s"], trace, env, 30, signal.SIGINT)
    problems = [] if came else ["the sweep never got past 0xFFFF"]
    reached = len(accesses(lines))
    text = out.replace(b"\r\n", b"\n")
    want = f"FE WATCH Registers={reached} Sweeps=0 Changes=0\n".encode()
    if not text.endswith(want) or status != 1 or err != runner.expected_text(
            b"Error, velkaro_fe_reg_read failed -22\n"):
        problems.append(f"watch: ...{text[-60:]!r} {err!r} status {status}, {reached} reads")
    door_after_signal(problems, at_signal, lines)
    return problems


DOOR_CASES = [
    *(Case(f"{op} as a sequence's {'last' if last else 'middle'} step, interrupted by {sig.name}", [],
           check=interrupted_in_a_sequence(op, last, sig), needs=("signals",) if sig == signal.SIGINT else ("posix",))
      for op in LONG_STEPS for last in (True, False) for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
      if sig == signal.SIGINT or last),
    *(Case(f"{op} alone, interrupted{' --json' if json else ''}", [], check=interrupted_alone(op, json),
           needs=("signals",)) for op in INTERRUPTED_ALONE for json in (False, True)),
    Case("a watch ends at its next access when interrupted mid-sweep", [], check=watch_interrupted_mid_sweep,
         needs=("signals",)),
    Case("a wait interrupted reads no more", [], check=a_wait_interrupted_reads_no_more, needs=("signals",)),
    Case("a long step's progress at a terminal, erased when interrupted", [],
         check=progress_of_a_long_step_interrupted, needs=("posix", "signals")),
    Case("repeated steps to a full device read nothing", [], check=lost_in_repeated_steps("full")),
    Case("repeated steps with standard output closed read nothing", [], check=lost_in_repeated_steps("closed")),
    Case("repeated steps to a pipe whose reader has gone read nothing", [], check=lost_in_repeated_steps("gone")),
    Case("a signal ignored when the run began stays ignored", [], check=ignored_signal_stays_ignored,
         needs=("posix",)),
    Case("SIGTERM ends a run blocked on a full pipe", [], check=blocked_on_a_full_pipe, needs=("posix",)),
    Case("a JSON write waits for room for its object, and SIGTERM there makes none",
         [], check=json_writes_on_a_full_pipe, needs=("posix",)),
    Case("a JSON write is made only with room for its object under the file-size limit", [],
         check=json_writes_under_a_file_size_limit, needs=("posix",)),
    Case("a JSON write alone, with no room for its object, is not made", ["--json", "1", "3", "-fe_reg_write", "8", "a5"],
         fsize=600, before=[["1", "3", "-fe_reg_write", "8", "0"]], err=lost("File too large"), status=1,
         trace=[opened(1, 3), closed(1, 3)], needs=("posix",),
         after=[(["1", "3", "-fe_reg_read", "8"], read_line(8, 0))]),
    Case("a wait with a long interval ends when its reader has gone", [],
         check=long_interval_reader_gone(["1", "3", "-fe_reg_wait", "200", "1", "1", "60s", "30s"]),
         needs=("posix",)),
    Case("a watch with a long interval ends when its reader has gone", [],
         check=long_interval_reader_gone(["1", "3", "-fe_reg_watch", "20", "21", "60s", "30s"]),
         needs=("posix",)),
    Case("a wait interrupted before its first read says so", [], check=wait_interrupted_before_its_read,
         needs=("posix", "strace")),
    Case("a watch cut in its first sweep says a read that failed", [],
         check=watch_cut_in_its_first_sweep_after_a_failure, needs=("signals",)),
    # A JSON write's object follows the write, with its status: a stream
    # that would refuse every line is asked first, and the write not made.
    *(Case(f"a JSON write to {kind} output is not made", ["--json", "1", "3", "-fe_reg_write", "20", "5"],
           stdout=kind, err=lost(why), windows_err=lost(windows_why), status=1, trace=[opened(1, 3), closed(1, 3)])
      for kind, why, windows_why in (("full", "No space left on device", "No space left on device"),
                                     ("closed", "Bad file descriptor", "Bad file descriptor"),
                                     ("gone", "Broken pipe", "Invalid argument"))),
    # Output that nobody can read before the run began: known before the
    # first access, though the step prints nothing until its end.
    Case("a dump to a reader gone before the run reads nothing", ["1", "3", "-fe_reg_dump", "0", "ffff"],
         stdout="gone", err=lost("Broken pipe"), windows_err=lost("Invalid argument"), status=1,
         trace=[opened(1, 3), closed(1, 3)]),
    Case("a wait with standard output closed reads nothing", ["1", "3", "-fe_reg_wait", "20", "1", "1", "2s"],
         stdout="closed", err=lost("Bad file descriptor"), status=1, trace=[opened(1, 3), closed(1, 3)]),
    Case("a sequence whose output meets the file-size limit in the middle", [], check=lost_in_the_middle,
         needs=("posix",)),
    Case("a save to a full device reads no register", [],
         check=lost_single(["1", "3", "-fe_reg_save", "0", "ffff"], 0, 0)),
    Case("a compare to a full device reads no register", [],
         check=lost_single(["1", "3", "-fe_reg_compare", "many.set"], 0, 0,
                           files={"many.set": b"".join(f"{reg:x} 1\n".encode() for reg in range(4096))})),
]

GROUPS = {"door": DOOR_CASES}
