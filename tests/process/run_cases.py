#!/usr/bin/env python3
"""Runs feregtool as a user does, against the simulated card, and compares
the exact bytes of both streams, the exit status and the card's call trace
with a table of cases.

usage: run_cases.py [--json=all|some|none] GROUP[/CASE] [EMULATOR...] TOOL

EMULATOR is the command that runs a cross-built TOOL (wine64, qemu-i386);
CASE, when given, is the one case of the group to run. --json runs each
case (all), or the first two of the group (some), once more with --json,
and checks what its objects say against the case's text lines.
"""

import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import traceback

import backup_cases
import cases
import channel_cases
import disturb_cases
import door_cases
import file_cases
import json_check
import map_cases
import json_cases
import name_cases
import sequence_cases
import set_refusal_cases
import terminal_cases
import time_cases
import word_cases

GROUPS = {**cases.GROUPS, **channel_cases.GROUPS, **backup_cases.GROUPS, **set_refusal_cases.GROUPS, **map_cases.GROUPS, **disturb_cases.GROUPS,
          **time_cases.GROUPS, **name_cases.GROUPS, **sequence_cases.GROUPS,
          **terminal_cases.GROUPS, **json_cases.GROUPS, **door_cases.GROUPS,
          **file_cases.GROUPS, **word_cases.GROUPS}


class Runner:
    def __init__(self, command):
        # Runs happen in folders of their own: paths given are made absolute.
        self.command = [os.path.abspath(part) if os.path.exists(part) else part for part in command]
        self.windows = command[-1].lower().endswith(".exe")
        self.wine32 = any(part.endswith("/wine32") for part in command[:-1])
        self.shared = None  # a copy of the tool that other users can run
        self.terminal = None  # the master side of a terminal given as standard input
        # What the command calls itself in its messages: feregtool-sim, or
        # on Windows simulated-card\feregtool.exe, feregtool.
        self.name = os.path.basename(command[-1]).removesuffix(".exe").encode()

    def shared_copy(self):
        """A copy of the tool and of the card library it loads, laid out as
        they are installed, in a folder that any user may enter, made once:
        a clone may lie in a folder that another user cannot enter (as
        root's /root). Returns the command that runs it and the folder."""
        if self.shared is None:
            folder = tempfile.mkdtemp(prefix="feregtool-shared-")
            os.chmod(folder, 0o755)
            library = os.path.join(folder, "lib", "feregtool-sim")
            os.makedirs(library)
            os.mkdir(os.path.join(folder, "bin"))
            for part in ("lib", "lib/feregtool-sim", "bin"):
                os.chmod(os.path.join(folder, part), 0o755)
            shutil.copy(self.card_library(), library)
            tool = os.path.join(folder, "bin", os.path.basename(self.command[-1]))
            shutil.copy(self.command[-1], tool)
            self.shared = (self.command[:-1] + [tool], folder)
        return self.shared

    def card_library(self):
        """The card library that the build's tool should load: the build's
        own simulated card, never another library of the system."""
        tool = self.command[-1]
        if self.windows:
            return self.host_path(os.path.join(os.path.dirname(tool), "velkaro-sim.dll"))
        return os.path.realpath(os.path.join(os.path.dirname(tool), "..", "lib", "feregtool-sim",
                                             "libvelkaro-sim.so"))

    def as_written(self, text):
        """The command's output with its own name where the tables write
        feregtool; a message that names feregtool when the command is
        feregtool-sim is kept apart, so that it fails its case."""
        if self.name == b"feregtool":
            return text
        # A message's prefix, the version line, the pointer to the help, the
        # word that is no option of the command.
        # A channel's line of a run over several begins with the channel.
        channel = rb"(?m)^((?:span -?\d+ chan -?\d+: )?)"
        text = re.sub(channel + rb"feregtool(: | (?=[0-9]))", rb"\1NAMED feregtool\2", text)
        text = text.replace(b"see feregtool --help", b"see NAMED feregtool --help")
        text = text.replace(b"an option of feregtool;", b"an option of NAMED feregtool;")
        text = re.sub(channel + re.escape(self.name) + rb"(: | (?=[0-9]))", rb"\1feregtool\2", text)
        text = text.replace(b"an option of " + self.name + b";", b"an option of feregtool;")
        return text.replace(b"see " + self.name + b" --help", b"see feregtool --help")

    def remove_shared_copy(self):
        if self.shared is not None:
            shutil.rmtree(self.shared[1], ignore_errors=True)

    def through_head(self, lines, args):
        """The command that runs the tool with args on Windows, its standard
        output a pipe that Windows made, whose reader takes the first lines
        and leaves (none: it has left before the tool starts); the lines
        come out on the command's own standard output. Under wine a Unix
        pipe is a file to the program, whose reader's leaving only a write
        tells. The reader is tests/windows/head.cpp, built into the tests
        folder of the tool's build (BUILD/bin/simulated-card/feregtool.exe)."""
        build = os.path.dirname(os.path.dirname(os.path.dirname(self.command[-1])))
        head = os.path.join(build, "tests", "head.exe")
        if not os.path.exists(head):
            raise FileNotFoundError(f"no {head}, which gives the tool a Windows pipe: build the tests")
        return self.command[:-1] + [head, str(lines), self.host_path(self.command[-1])] + list(args)

    def host_path(self, path):
        # A Windows program under wine sees the Unix tree as drive Z:.
        if self.windows:
            return "Z:" + path.replace("/", "\\")
        return path

    def expected_text(self, text):
        # A Windows console program writes its lines in text mode.
        return text.replace(b"\n", b"\r\n") if self.windows else text

    def env(self, state_dir, trace_file, extra):
        env = {k: v for k, v in os.environ.items() if not k.startswith("VELKARO_SIM_")}
        if state_dir:
            env["VELKARO_SIM_DIR"] = self.host_path(state_dir)
        if trace_file:
            env["VELKARO_SIM_TRACE"] = self.host_path(trace_file)
        if self.windows:
            env.setdefault("WINEDEBUG", "-all")
        for key, value in extra.items():
            is_path = key in ("VELKARO_SIM_DIR", "VELKARO_SIM_TRACE")
            if value is None:
                env.pop(key, None)
            else:
                env[key] = self.host_path(value) if is_path else value
        return env

    def start(self, args, env, merged=False, stdout=None, umask=-1, fsize=None, user=None, cwd=None,
              stdin=None, stdin_from=None, memory=None):
        """stdout, when given, is where standard output goes instead of a
        file that is read back: "full" (/dev/full), "closed" (no stream at
        all) or "gone" (a pipe whose reader has left; on Windows one that
        Windows made, see through_head). fsize is a file-size
        limit in bytes, as ulimit -f sets it; memory an address-space limit
        in bytes, as ulimit -v sets it. user is the id of another user
        to run as (with setpriv). stdin is what standard input holds;
        stdin_from, when given, what it is instead of a file: "pipe" (one
        that holds stdin, its writer closed), "terminal" (a pseudo-terminal,
        kept open until the run ends), "closed" (no stream at all), or the
        name of a file in cwd."""
        # Output goes to files, not pipes: wine's server inherits the
        # streams and would hold a pipe open for seconds after the run.
        err = tempfile.TemporaryFile()
        out = err if merged else tempfile.TemporaryFile()
        # Under a file-size limit standard error is a pipe, so that the line
        # saying why the output is short is not cut by the same limit.
        err_target = subprocess.PIPE if fsize is not None and not merged else err
        target, pipe_end = out, None

        def in_child():
            if stdout == "closed":
                os.close(1)
            if stdin_from == "closed":
                os.close(0)
            if fsize is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))
            if memory is not None:
                resource.setrlimit(resource.RLIMIT_AS, (memory, memory))

        if stdout == "full":
            target = pipe_end = open("/dev/full", "wb")
        elif stdout == "closed":
            target = None
        elif stdout == "gone" and not self.windows:
            reader, writer = os.pipe()
            os.close(reader)
            target = pipe_end = writer
        as_user = [] if user is None else ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"]
        command = self.command + list(args)
        if user is not None:
            command = self.shared_copy()[0] + list(args)
        if stdout == "gone" and self.windows:
            command = self.through_head(0, args)
        source = subprocess.DEVNULL
        if stdin_from == "pipe":
            # Written whole before the run, within what a pipe holds.
            source, writer = os.pipe()
            os.write(writer, stdin or b"")
            os.close(writer)
        elif stdin_from == "terminal":
            self.terminal, source = os.openpty()
        elif stdin_from not in (None, "closed") and self.windows:
            # Under wine, a file that Linux opened as standard input is a
            # handle that tells nothing of the file behind it: cmd opens
            # it, as it does on Windows.
            line = subprocess.list2cmdline([self.host_path(self.command[-1])] + list(args))
            command = self.command[:-1] + ["cmd", "/c", f"{line} < {stdin_from}"]
        elif stdin_from not in (None, "closed"):
            source = open(os.path.join(cwd, stdin_from), "rb")
        elif stdin is not None:
            source = tempfile.TemporaryFile()
            source.write(stdin)
            source.seek(0)
        proc = subprocess.Popen(as_user + command, stdin=source, cwd=cwd,
                                stdout=target, stderr=err_target, env=env, umask=umask,
                                preexec_fn=in_child)
        if isinstance(source, int) and source >= 0:
            os.close(source)
        elif source is not subprocess.DEVNULL:
            source.close()
        if pipe_end is not None:
            if isinstance(pipe_end, int):
                os.close(pipe_end)
            else:
                pipe_end.close()
        return proc, out, err

    def finish(self, started, timeout=120, as_is=False):
        """The run's standard output, standard error and status; as_is
        keeps the command's own name in them."""
        proc, out, err = started
        try:
            status = proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            status = f"hung, killed after {timeout} s"
        texts = []
        for f in (out, err):
            f.seek(0)
            texts.append(f.read())
        if proc.stderr is not None:
            texts[1] = proc.stderr.read()
            proc.stderr.close()
        if self.terminal is not None:
            os.close(self.terminal)
            self.terminal = None
        out.close()
        err.close()
        if out is err:
            texts[1] = b""
        if as_is:
            return texts[0], texts[1], status
        return self.as_written(texts[0]), self.as_written(texts[1]), status

    def emulator_failed(self, out, err, status):
        """Whether wine itself failed before the program could run: under
        load its server sometimes drops a client as it starts, saying so,
        and once (CI, two test groups at a time) a run ended with status 1
        and not a byte on either stream. The tool never prints such a line,
        and never fails without a word."""
        return self.windows and status != 0 and (err.startswith(b"wine client error") or
                                                 (out, err) == (b"", b""))

    def run(self, args, env, as_is=False, **options):
        # A run that wine dropped may have reached the card before: its
        # trace goes back to where it stood, so that the one run again is
        # the only one it shows.
        trace = env.get("VELKARO_SIM_TRACE")
        if trace is not None and self.windows and trace.startswith("Z:"):
            trace = trace[2:].replace("\\", "/")
        kept = os.path.getsize(trace) if trace is not None and os.path.exists(trace) else 0
        for _ in range(3):
            out, err, status = self.finish(self.start(args, env, **options), as_is=as_is)
            if not self.emulator_failed(out, err, status):
                break
            print(f"  (wine failed to start {args}, run again: {err!r})")
            if trace is not None and os.path.exists(trace):
                os.truncate(trace, kept)
        return out, err, status

    def cannot_run(self, case):
        """Why this target cannot run the case, or None."""
        if "posix" in case.needs and self.windows:
            return "needs POSIX files and signals"
        if "signals" in case.needs and self.wine32:
            return "needs a signal delivered to the program, on which 32-bit wine under qemu crashes"
        if case.stdin_from not in (None, "pipe", "terminal", "closed") and self.wine32:
            return "needs cmd to open a file as standard input, which scripts/wine32 runs only as a host path"
        if "windows" in case.needs and not self.windows:
            return "needs Windows file names"
        if "root" in case.needs and os.geteuid() != 0:
            return "needs root"
        if "strace" in case.needs and (len(self.command) > 1 or shutil.which("strace") is None):
            return "needs strace and a program that runs natively"
        if case.memory is not None and (len(self.command) > 1 or self.sanitized()):
            # An emulator, and a sanitizer's shadow memory, take more
            # address space than any limit that the tool's own storage meets.
            return "needs an address-space limit that only the program's own storage meets"
        return None

    def sanitized(self):
        """Whether the program is built with AddressSanitizer."""
        with open(self.command[-1], "rb") as f:
            return b"AddressSanitizer" in f.read()


def check_case(runner, case, work, json=False):
    """Returns a list of differences; empty when the case passed. With json,
    the run is made with --json, and its objects are checked against the
    case's text."""
    state_dir = os.path.join(work, "state")
    trace_file = os.path.join(work, "trace")
    quiet_env = runner.env(state_dir, None, {})
    problems = []
    if case.prepare is not None:
        case.prepare(work)

    for args in case.before:
        out, err, status = runner.run(args, quiet_env)
        if status != 0:
            problems.append(f"setup run {args} ended {status}: {out!r} {err!r}")
            return problems

    extra = {key: value if value is None else value.format(work=work)
             for key, value in case.env.items()}
    env = runner.env(state_dir, trace_file, extra)
    for name, content in case.files.items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(content)
    # The run's own folder is the case's, where its files are.
    args = (["--json"] if json else []) + list(case.args)
    out, err, status = runner.run(args, env, merged=case.merged, stdout=case.stdout,
                                  umask=case.umask, fsize=case.fsize, user=case.user, cwd=work,
                                  stdin=case.stdin, stdin_from=case.stdin_from, memory=case.memory)

    def differ(what, got, want):
        if got != want:
            problems.append(f"{what}:\n    got  {got!r}\n    want {want!r}")

    want_out = runner.expected_text(case.out.replace(b"{card_library}", runner.card_library().encode()))
    want_err = case.windows_err if runner.windows and case.windows_err is not None else case.err
    want_err = runner.expected_text(
        want_err.replace(b"{work}", work.encode()).replace(b"{uid}", str(os.getuid()).encode())
        .replace(b"{winwork}", runner.host_path(work).encode()))
    if json:
        problems += json_check.check(case, want_out.replace(b"\r\n", b"\n"), want_err, case.status,
                                     out, err, status, b"\r\n" if runner.windows else b"\n")
    else:
        differ("stdout", out, want_out)
        if not case.merged:
            differ("stderr", err, want_err)
        differ("exit status", status, case.status)
    if case.trace is not None:
        got_trace = b""
        if os.path.exists(trace_file):
            with open(trace_file, "rb") as f:
                got_trace = f.read()
        differ("trace", got_trace, "".join(line + "\n" for line in case.trace).encode())

    if case.verify is not None:
        problems += case.verify(work)
    for args, want in case.after:
        out, err, status = runner.run(args, quiet_env)
        differ(f"afterwards {' '.join(args)}", (out, err, status), (runner.expected_text(want), b"", 0))
    return problems


def main(argv):
    json_mode = None
    if len(argv) > 1 and argv[1].startswith("--json="):
        json_mode = argv[1].split("=", 1)[1]
        json_mode = None if json_mode == "none" else json_mode
        argv = argv[:1] + argv[2:]
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    group, _, case_name = argv[1].partition("/")
    command = argv[2:]
    runner = Runner(command)
    selected = GROUPS.get(group)
    if selected is None:
        print(f"no group {group!r}; groups: {', '.join(GROUPS)}", file=sys.stderr)
        return 2
    if case_name:
        selected = [case for case in selected if case.name == case_name]
        if not selected:
            print(f"no case {case_name!r} in group {group!r}", file=sys.stderr)
            return 2

    passed = failed = skipped = 0
    try:
        passed, failed, skipped = run_group(runner, selected, json_mode)
    finally:
        runner.remove_shared_copy()
    print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    if failed:
        return 1
    # Nothing run at all is a skip, which ctest shows as one.
    return 77 if skipped and not passed else 0


def run_group(runner, selected, json_mode=None):
    passed = failed = skipped = 0
    as_json = 0
    for case in selected:
        reason = runner.cannot_run(case)
        if reason is not None:
            skipped += 1
            print(f"skip {case.name}  ({reason})")
            continue
        if run_case(runner, case):
            passed += 1
        else:
            failed += 1
        if json_mode is None or not json_check.runs_as_json(case) or (json_mode == "some" and as_json >= 2):
            continue
        as_json += 1
        if run_case(runner, case, json=True):
            passed += 1
        else:
            failed += 1
    return passed, failed, skipped


def run_case(runner, case, json=False):
    """Runs the case (once more with --json when json is set) in a folder of
    its own, prints its verdict and problems, and says whether it passed."""
    label = case.name + (" --json" if json else "")
    work = tempfile.mkdtemp(prefix="feregtool-case-")
    try:
        if case.check is not None:
            problems = case.check(runner, work)
        else:
            problems = check_case(runner, case, work, json=json)
    except Exception:  # a check that meets what it did not expect fails its case
        problems = [traceback.format_exc()]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if problems:
        print(f"FAIL {label}  (args {case.args!r})")
        for problem in problems:
            print("  " + problem)
        return False
    print(f"ok   {label}")
    return True


if __name__ == "__main__":
    sys.exit(main(sys.argv))
