"""As a person sees it at a terminal: a watch whose table stays on the
screen and lights up what changed, and the progress of long work, each run
in tmux with a second process changing the card; and the same runs in
--json, where neither shows. No case asserts a time beyond generous bounds:
the machines are shared and slow."""

import os
import re
import shlex
import shutil
import subprocess
import time

from cases import Case
from time_cases import reads_in, setup, wait_for_reads

REVERSE = "\x1b[7m"
BOLD = "\x1b[1m"


class Terminal:
    """A tmux session of its own (its own server), 100 columns by 40 lines,
    running one command with env; the pane stays after the command ends."""

    started = 0

    def __init__(self, work, command, env, columns=100, lines=40, exports=None):
        # A socket of its own: a server that the last session killed may
        # still be going away on the last one's, and take the new session
        # with it.
        Terminal.started += 1
        self.socket = os.path.join(work, f"tmux{Terminal.started}")
        self.env = env
        script = os.path.join(work, "run.sh")
        # What the command's environment must hold at the pane: tmux sets
        # TERM there itself.
        exports = "".join(f"export {key}={shlex.quote(value)}\n" for key, value in (exports or {}).items())
        with open(script, "w") as f:
            f.write(f"cd {shlex.quote(work)}\n{exports}" + shlex.join(command) + "\necho END $?\n")
        self.tmux("new-session", "-d", "-s", "t", "-x", str(columns), "-y", str(lines),
                  "bash --norc --noprofile " + shlex.quote(script))
        self.tmux("set-option", "-t", "t", "remain-on-exit", "on")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), env=self.env,
                              capture_output=True, check=False).stdout.decode("utf-8", "replace")

    def screen(self, escapes=False, joined=False):
        """The pane as shown, with its highlighting (escapes) or as text,
        and what scrolled off it; joined: each line that the pane's width
        wrapped in one piece again."""
        return self.tmux("capture-pane", "-p", "-t", "t", "-S", "-", *(["-e"] if escapes else []),
                         *(["-J"] if joined else []))

    def resize(self, columns, lines):
        self.tmux("resize-window", "-t", "t", "-x", str(columns), "-y", str(lines))

    def wait_for(self, pattern, timeout=60, escapes=False):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            shown = self.screen(escapes)
            if re.search(pattern, shown):
                return shown
            time.sleep(0.05)
        return None

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def close(self):
        self.tmux("kill-server")


def terminal_env(env, **more):
    env = dict(env)
    env["TERM"] = "xterm-256color"
    env.pop("NO_COLOR", None)
    env.update(more)
    return env


def cell_shown(shown, row, column, value, attribute):
    """Whether the cell of register row + column shows value with attribute
    (reverse, bold or None for plain) on the last screen of the capture."""
    lines = [line for line in shown.split("\n") if line.startswith(f"0x{row:04X}:") or
             re.sub(r"\x1b\[[0-9;]*m", "", line).startswith(f"0x{row:04X}:")]
    if not lines:
        return False
    line = lines[-1]
    cells = re.findall(r" ((?:\x1b\[[0-9;]*m)*)([0-9A-FX-]{2})((?:\x1b\[[0-9;]*m)*)", line.split(":", 1)[1])
    if len(cells) <= column:
        return False
    before, shown_value, _ = cells[column]
    if shown_value != value:
        return False
    if attribute is None:
        return REVERSE not in before and BOLD not in before
    return attribute in before


def live_watch(runner, work):
    """A watch at a terminal: the changed cell in reverse video, then bold
    once it is 2 s old, a status line under the last changes; on Ctrl-C the
    screen keeps the last table, then every change and the summary, as the
    lines were always printed."""
    trace, env, quiet = setup(runner, work)
    term = Terminal(work, runner.command + ["1", "3", "-fe_reg_watch", "20", "3f", "0s", "20ms"],
                    terminal_env(env))
    problems = []
    try:
        if not wait_for_reads(trace, 3 * 32):
            return ["the watch never swept three times"]
        runner.run(["1", "3", "-fe_reg_write", "21", "07"], quiet)
        shown = term.wait_for(r"FE CHANGE Reg=0x0021 Old=00 New=07", escapes=True)
        if shown is None:
            return ["the change never showed: " + term.screen()]
        if not cell_shown(shown, 0x20, 1, "07", REVERSE):
            problems.append("the changed cell is not in reverse video: " + repr(shown[-2000:]))
        if not re.search(r"Sweeps \d+  Changes 1  Time \d+\.\d s", shown):
            problems.append("no status line: " + repr(shown[-2000:]))
        if not cell_shown(shown, 0x30, 15, "00", None):
            problems.append("an unchanged cell is highlighted: " + repr(shown[-2000:]))
        # Older than 2 s: bold.
        time.sleep(2.5)
        runner.run(["1", "3", "-fe_reg_write", "3f", "80"], quiet)
        shown = term.wait_for(r"FE CHANGE Reg=0x003F", escapes=True)
        if shown is None or not cell_shown(shown, 0x20, 1, "07", BOLD) or \
                not cell_shown(shown, 0x30, 15, "80", REVERSE):
            problems.append("an older change is not bold beside a new one in reverse: " + repr((shown or "")[-2000:]))
        term.keys("C-c")
        shown = term.wait_for(r"END \d+")
        if shown is None:
            return problems + ["the watch did not end on Ctrl-C: " + term.screen()]
        record = ("FE CHANGE Reg=0x0021 Old=00 New=07 At=\\d+\\.\\d{3}\nFE CHANGE Reg=0x003F Old=00 New=80 "
                  "At=\\d+\\.\\d{3}\nFE WATCH Registers=32 Sweeps=\\d+ Changes=2\nEND 0\n")
        table = "0x0020: 00 07 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n" + \
            "0x0030: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80\n"
        if not re.search(re.escape(table) + r"\n(FE CHANGE.*\n){2}Sweeps.*\n" + record, shown):
            problems.append("the end does not keep the table and the record: " + repr(shown[-2000:]))
    finally:
        term.close()
    return problems


def shrunk_during_a_watch(runner, work):
    """The terminal made smaller during a watch, so that its table no longer
    fits: the drawing is not drawn again where the cursor can no longer
    reach it; the last one stays whole, as the terminal keeps it, and the
    watch goes on in the plain lines, every change so far first. The
    scrollback holds one table and the whole record, whether the terminal
    lost lines (with the table's top scrolled off it, too) or columns
    (where it wraps the lines)."""
    problems = []
    for number, (name, above, columns, lines) in enumerate((("fewer lines", 0, 100, 12),
                                                             ("fewer lines than the drawing", 36, 100, 5),
                                                             ("fewer columns", 0, 50, 40))):
        run = os.path.join(work, f"shrunk{number}")
        os.mkdir(run)
        trace, env, quiet = setup(runner, run)
        watch = shlex.join(runner.command + ["1", "3", "-fe_reg_watch", "20", "3f", "0s", "20ms"])
        term = Terminal(run, ["sh", "-c", f"seq {above}; exec {watch}"], terminal_env(env))
        try:
            if not wait_for_reads(trace, 3 * 32):
                problems.append(f"{name}: the watch never swept three times")
                continue
            changes = [("21", "00", "07"), ("22", "00", "08")] + \
                [("23", f"{v - 1:02X}", f"{v:02X}") for v in range(1, 9)]
            for i, (reg, old, new) in enumerate(changes):
                if i == 2:
                    # Just after the drawing of a change, a second before
                    # the next one: the size is not changed under a drawing
                    # on its way to the terminal.
                    term.resize(columns, lines)
                runner.run(["1", "3", "-fe_reg_write", reg, new], quiet)
                if term.wait_for(f"FE CHANGE Reg=0x00{reg} Old={old} New={new} ") is None:
                    problems.append(f"{name}: the change of {reg} to {new} never showed: {term.screen()[-1500:]!r}")
                    break
            else:
                term.keys("C-c")
                if term.wait_for(r"END \d+") is None:
                    problems.append(f"{name}: the watch did not end on Ctrl-C: {term.screen()[-1500:]!r}")
                    continue
                shown = re.sub(r" +\n", "\n", term.screen(joined=True))
                shown = shown[:shown.index("END ")]
                record = [f"FE CHANGE Reg=0x00{reg} Old={old} New={new} At=\\d+\\.\\d{{3}}\n"
                          for reg, old, new in changes]
                # What was printed before the watch, the drawing of the
                # first two changes, then the plain lines (the terminal
                # echoes the Ctrl-C).
                want = "".join(f"{n}\n" for n in range(1, above + 1)) + "\n" + \
                    re.escape("         0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F\n"
                              "0x0020: 00 07 08 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
                              "0x0030: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n\n") + \
                    "".join(record[:2]) + r"Sweeps \d+  Changes 2  Time \d+\.\d s  \(Ctrl-C ends the watch\)\n" + \
                    "".join(record) + r"(\^C)?FE WATCH Registers=32 Sweeps=\d+ Changes=10\n"
                if re.fullmatch(want, shown) is None:
                    problems.append(f"{name}: not one whole table, then every change and the summary: {shown!r}")
        finally:
            term.close()
    return problems


def watch_without_color(runner, work):
    """NO_COLOR: the table is still drawn in place, without highlighting;
    TERM=dumb: the lines as in a pipe, no status line."""
    problems = []
    for name, env_more, live in (("NO_COLOR", {"NO_COLOR": ""}, True), ("TERM=dumb", {"TERM": "dumb"}, False)):
        trace, env, quiet = setup(runner, work)
        if os.path.exists(trace):
            os.remove(trace)
        term = Terminal(work, runner.command + ["1", "3", "-fe_reg_watch", "20", "2f", "0s", "20ms"],
                        terminal_env(env), exports=env_more)
        try:
            if not wait_for_reads(trace, 3 * 16):
                problems.append(f"{name}: the watch never swept three times")
                continue
            runner.run(["1", "3", "-fe_reg_write", "22", "5a"], quiet)
            shown = term.wait_for(r"FE CHANGE Reg=0x0022", escapes=True)
            if shown is None:
                problems.append(f"{name}: the change never showed")
                continue
            has_status = re.search(r"Sweeps \d+  Changes 1", shown) is not None
            if REVERSE in shown or BOLD in shown or has_status != live:
                problems.append(f"{name}: {'a status line' if live else 'plain lines'} and no highlighting "
                                f"wanted: {shown[-1500:]!r}")
            term.keys("C-c")
            if term.wait_for(r"FE WATCH Registers=16 Sweeps=\d+ Changes=1\nEND 0") is None:
                problems.append(f"{name}: no summary after Ctrl-C: {term.screen()[-1500:]!r}")
        finally:
            term.close()
        runner.run(["1", "3", "-fe_reg_write", "22", "00"], quiet)
    return problems


def progress_of_long_work(runner, work):
    """A save that takes seconds shows N/M registers on standard error at
    the terminal after a second, and erases it; a sequence shows its steps,
    a run over several channels its channels. Standard output, in a file,
    holds the results alone."""
    _, env, _ = setup(runner, work)
    slow = terminal_env(env, VELKARO_SIM_DELAY_MS="5")
    problems = []
    for args, pattern, what in ((["1", "3", "-fe_reg_save", "0", "1ff"], r"\d+/512 registers", "save"),
                                (["1", "3", "-fe_reg_run", "steps.seq"], r"\d+/20 steps", "sequence"),
                                (["1", "1-8", "-fe_reg_dump", "0", "3f"], r"\d+/8 channels, \d+/64 registers",
                                 "channels")):
        with open(os.path.join(work, "steps.seq"), "w") as f:
            f.write("-fe_reg_dump 0 1f\n" * 20)
        term = Terminal(work, ["sh", "-c", shlex.join(runner.command + args) + " > out.txt"], slow)
        try:
            if term.wait_for(pattern) is None:
                problems.append(f"{what}: no progress shown: {term.screen()[-1000:]!r}")
            # Erased before the end: the line it stood on holds the shell's.
            end = term.wait_for(r"END 0", timeout=120)
            if end is None or re.search(r"\d+/\d+ (registers|steps|channels)", end):
                problems.append(f"{what}: progress left on the screen, or no end: {(end or term.screen())[-500:]!r}")
        finally:
            term.close()
        with open(os.path.join(work, "out.txt"), "rb") as f:
            out = f.read()
        if re.search(rb"\d+/\d+ (registers|steps|channels)", out):
            problems.append(f"{what}: progress on standard output")
    # Standard error in a file, not at a terminal: no progress at all.
    out, err, status = runner.run(["1", "3", "-fe_reg_save", "0", "ff"], dict(slow, VELKARO_SIM_DELAY_MS="8"))
    if err != b"" or status != 0:
        problems.append(f"a save to files wrote {err!r} on standard error, status {status}")
    return problems


def json_at_a_terminal(runner, work):
    """--json at a terminal: JSON lines, no table kept in place, no progress."""
    trace, env, quiet = setup(runner, work)
    term = Terminal(work, runner.command + ["--json", "1", "3", "-fe_reg_watch", "20", "21", "0s", "20ms"],
                    terminal_env(env, VELKARO_SIM_DELAY_MS="20"))
    problems = []
    try:
        if not wait_for_reads(trace, 3 * 2):
            return ["the watch never swept three times"]
        runner.run(["1", "3", "-fe_reg_write", "21", "09"], quiet)
        shown = term.wait_for(r'\{"type":"change","reg":33,"old":0,"new":9,"at":\d+\.\d{3}\}')
        if shown is None:
            problems.append("no change object: " + term.screen()[-1000:])
        term.keys("C-c")
        shown = term.wait_for(r"END 0")
        if shown is None or '{"type":"watch","registers":2,"sweeps":' not in shown or "Sweeps " in shown or \
                "\x1b[" in term.screen(escapes=True).replace("\x1b[0m", "").replace("\x1b[39m", "").replace("\x1b[49m", ""):
            problems.append("JSON at a terminal kept a table or lit it up: " + repr(term.screen(True)[-1500:]))
    finally:
        term.close()
    return problems


def json_watch_and_wait(runner, work):
    """--json in a file: a watch's first sweep as read objects, each change
    as the other run made it, its summary; a wait that times out as its
    last read and a wait object that did not match, after the time it
    waited."""
    trace, env, quiet = setup(runner, work)
    started = runner.start(["--json", "1", "3", "-fe_reg_watch", "20", "22", "0s", "5ms"], env, cwd=work)
    problems = []
    if not wait_for_reads(trace, 2 * 3):
        problems.append("the watch never swept twice")
    runner.run(["1", "3", "-fe_reg_write", "22", "44"], quiet)
    wait_for_reads(trace, reads_in(trace) + 2 * 3)
    started[0].send_signal(__import__("signal").SIGINT)
    out, err, status = runner.finish(started, timeout=120)
    lines = out.decode().splitlines()
    want = [r'\{"type":"read","reg":32,"data":0\}', r'\{"type":"read","reg":33,"data":0\}',
            r'\{"type":"read","reg":34,"data":0\}',
            r'\{"type":"change","reg":34,"old":0,"new":68,"at":\d+\.\d{3}\}',
            r'\{"type":"watch","registers":3,"sweeps":\d+,"changes":1\}']
    if len(lines) != len(want) or any(re.fullmatch(w, line) is None for w, line in zip(want, lines)) or \
            (err, status) != (b"", 0):
        problems.append(f"watch: {out!r} {err!r} status {status}")
    begun = time.monotonic()
    out, err, status = runner.run(["--json", "1", "3", "-fe_reg_wait", "22", "1", "1", "300ms", "50ms"], env, cwd=work)
    took = time.monotonic() - begun
    lines = out.decode().splitlines()
    m = re.fullmatch(r'\{"type":"wait","reg":34,"data":68,"expected":1,"mask":1,"match":false,"waited_ms":(\d+)\}',
                     lines[-1]) if len(lines) == 2 else None
    if m is None or lines[0] != '{"type":"read","reg":34,"data":68}' or status != 3 or \
            not 300 <= int(m[1]) < took * 1000 + 1 or \
            re.fullmatch(rb"Error, wait Reg=0x0022 Data=44 Expected=01 Mask=01 after " + m[1].encode() + rb" ms\r?\n",
                         err) is None:
        problems.append(f"wait: {out!r} {err!r} status {status}")
    return problems


def needs_tmux(check):
    def run(runner, work):
        if shutil.which("tmux") is None:
            return ["tmux is not installed (apt-get install tmux)"]
        return check(runner, work)
    return run


TERMINAL_CASES = [
    Case("a watch at a terminal keeps its table and lights up changes", [], check=needs_tmux(live_watch),
         needs=("posix", "signals")),
    Case("a terminal made smaller during a watch keeps no half table", [],
         check=needs_tmux(shrunk_during_a_watch), needs=("posix", "signals")),
    Case("a watch without colour, and at a dumb terminal", [], check=needs_tmux(watch_without_color),
         needs=("posix", "signals")),
    Case("long work shows its progress at a terminal", [], check=needs_tmux(progress_of_long_work),
         needs=("posix",)),
    Case("--json at a terminal shows neither", [], check=needs_tmux(json_at_a_terminal),
         needs=("posix", "signals")),
    Case("--json of a watch and of a wait", [], check=json_watch_and_wait, needs=("signals",)),
]

GROUPS = {"terminal": TERMINAL_CASES}
