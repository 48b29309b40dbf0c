"""Register sets that must not answer for more than they hold: cut short,
empty, endless, a device, or written oddly. Each is refused before the card
is touched."""

import os
import random
import subprocess
import time

from cases import Case, VERSION, card, saved_set, set_refused

EDITED = "; if the set was edited on purpose, delete its first line"


def header(first, last):
    return f"# feregtool {VERSION} span 1 chan 3 registers 0x{first:04X}-0x{last:04X}\n".encode()


def short(text):
    return repr(text) if len(text) <= 200 else f"{text[:200]!r}... ({len(text)} bytes)"


def refused_untouched(runner, work, args, env, timeout=120, **options):
    """Runs args; returns (stderr, problems) where problems lists any output
    on standard output, any status but 2 and any library call."""
    trace = os.path.join(work, "trace")
    if os.path.exists(trace):
        os.remove(trace)
    out, err, status = runner.finish(runner.start(args, env, cwd=work, **options), timeout=timeout)
    problems = []
    if out != b"" or status != 2:
        problems.append(f"{args}: stdout {short(out)}, status {status}, stderr {short(err)}")
    if os.path.exists(trace) and os.path.getsize(trace) != 0:
        with open(trace, "rb") as f:
            problems.append(f"{args}: the card was called: {short(f.read())}")
    return err, problems


def cut_short_message(cut, first, last):
    """What a load of a save cut after its first `cut` bytes says."""
    lines = cut.split(b"\n")
    rng = f"0x{first:04X}-0x{last:04X}"
    if lines[-1] == b"":  # cut at a line end: the registers after it are missing
        missing = first + cut.count(b"\n") - 1
        why = f"the set ends before register 0x{missing:04X}, which its header names ({rng})"
        return set_refused("-", why + EDITED, cut.count(b"\n"))
    return set_refused("-", f"the set ends inside a line, cut short; its header names {rng}" + EDITED, len(lines))


def cut_saves_are_refused(runner, work):
    """A save cut at any byte, as a pipe or a killed run leaves it, is never
    loaded: the load is refused and writes nothing."""
    env = runner.env(os.path.join(work, "state"), os.path.join(work, "trace"), {})
    quiet = runner.env(os.path.join(work, "state"), None, {})
    for reg, value in [("0", "11"), ("150", "d5"), ("1ff", "7")]:
        runner.run(["1", "3", "-fe_reg_write", reg, value], quiet)
    out, err, status = runner.run(["1", "3", "-fe_reg_save", "0", "1ff"], quiet)
    saved = saved_set(0, 0x1FF, card(r0=0x11, r150=0xD5, r1ff=7))
    if (out, err, status) != (runner.expected_text(saved), b"", 0):
        return [f"save: {out[:80]!r}... {err!r} status {status}"]
    # Cuts at random bytes after the header, and the ones that matter most:
    # right after a line end, inside a byte, before the last line's end.
    rng = random.Random()
    start = saved.index(b"\n") + 1
    cuts = sorted({rng.randrange(start, len(saved)) for _ in range(6)}
                  | {start, saved.index(b"0x0100"), saved.index(b"0x0150 0xD5\n") + 8, len(saved) - 1})
    problems = []
    for at in cuts:
        cut = saved[:at]
        err, seen = refused_untouched(runner, work, ["2", "5", "-fe_reg_load", "-"], env, stdin=cut)
        problems += [f"cut at byte {at}: {p}" for p in seen]
        want = runner.expected_text(cut_short_message(cut, 0, 0x1FF))
        if err != want:
            problems.append(f"cut at byte {at}: stderr {err!r}, want {want!r}")
    return problems


def save_under_file_size_limit(runner, work):
    """A save stopped by ulimit -f leaves a set that is refused, not loaded."""
    quiet = runner.env(os.path.join(work, "state"), None, {})
    env = runner.env(os.path.join(work, "state"), os.path.join(work, "trace"), {})
    out, err, status = runner.run(["1", "3", "-fe_reg_save", "0", "ffff"], quiet, fsize=5000)
    problems = []
    if len(out) != 5000 or status != 1 or b"File too large" not in err:
        problems.append(f"save: {len(out)} bytes, status {status}, stderr {err!r}")
    with open(os.path.join(work, "cut.set"), "wb") as f:
        f.write(out)
    err, seen = refused_untouched(runner, work, ["2", "5", "-fe_reg_compare", "cut.set"], env)
    problems += seen
    want = cut_short_message(out, 0, 0xFFFF).replace(b"feregtool: -:", b"feregtool: cut.set:")
    if err != want:
        problems.append(f"compare: stderr {err!r}, want {want!r}")
    return problems


def endless_input_is_refused_at_once(runner, work):
    """No input makes the reader run on: /dev/zero and an endless stream of
    comment lines from a pipe are refused in a moment (the bound is generous:
    it only tells a moment from for ever)."""
    env = runner.env(os.path.join(work, "state"), os.path.join(work, "trace"), {})
    problems = []
    started = time.monotonic()
    err, seen = refused_untouched(runner, work, ["1", "3", "-fe_reg_load", "/dev/zero"], env, timeout=30)
    problems += seen
    if err != b"feregtool: /dev/zero:1: the line holds a NUL byte\n":
        problems.append(f"/dev/zero: stderr {err!r}")
    writer = subprocess.Popen(["yes", "# a comment, again and again"], stdout=subprocess.PIPE)
    try:
        proc = subprocess.Popen(runner.command + ["1", "3", "-fe_reg_compare", "-"], stdin=writer.stdout,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=work)
        writer.stdout.close()
        try:
            out, err = proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            out, err = proc.communicate()
    finally:
        writer.kill()
        writer.wait()
    if (out, runner.as_written(err), proc.returncode) != (b"", b"feregtool: -:1048577: more than 1048576 lines\n", 2):
        problems.append(f"endless comments: {short(out)} {short(err)} status {proc.returncode}")
    if time.monotonic() - started > 30:
        problems.append(f"took {time.monotonic() - started:.1f} s")
    return problems


SAVED = header(0x1C, 0x1F) + b"0x001C 0x0A\n0x001D 0x00\n0x001E 0x00\n0x001F 0x00\n"


def refused(name, args, why, line=None, file=None, **kw):
    file = file if file is not None else args[-1]
    return Case(name, args, err=set_refused(file, why, line), status=2, trace=[], **kw)


SET_REFUSAL_CASES = [
    Case("a save cut at any byte is refused by load", [], check=cut_saves_are_refused),
    Case("a save stopped by ulimit -f is refused by compare", [], check=save_under_file_size_limit, needs=("posix",)),
    Case("endless input is refused at once", [], check=endless_input_is_refused_at_once, needs=("posix",)),
    refused("a saved set without its last register", ["1", "3", "-fe_reg_compare", "good.set"],
            "the set ends before register 0x001F, which its header names (0x001C-0x001F)" + EDITED, 4,
            files={"good.set": SAVED[:SAVED.index(b"0x001F 0x00")]}),
    refused("a saved set cut before its last line end", ["1", "3", "-fe_reg_load", "good.set"],
            "the set ends inside a line, cut short; its header names 0x001C-0x001F" + EDITED, 5,
            files={"good.set": SAVED[:-1]}),
    refused("a saved set with a register left out", ["1", "3", "-fe_reg_load", "good.set"],
            "the set lacks register 0x001D, which its header names (0x001C-0x001F)" + EDITED, 3,
            files={"good.set": SAVED.replace(b"0x001D 0x00\n", b"")}),
    Case("a saved set whose reads failed stands whole", ["1", "3", "-fe_reg_compare", "good.set"],
         files={"good.set": SAVED.replace(b"0x001D 0x00", b"# 0x001D read failed -5")},
         out=b"\nFE COMPARE Registers=3 Differ=0 Unread=0\n", before=[["1", "3", "-fe_reg_write", "1c", "a"]]),
    Case("a saved set edited on purpose, its header deleted", ["1", "3", "-fe_reg_compare", "good.set"],
         files={"good.set": SAVED[SAVED.index(b"\n") + 1:SAVED.index(b"0x001F 0x00")]},
         out=b"\nFE COMPARE Registers=3 Differ=0 Unread=0\n", before=[["1", "3", "-fe_reg_write", "1c", "a"]]),
    refused("an empty set", ["1", "3", "-fe_reg_compare", "good.set"], "the set holds no register",
            files={"good.set": b""}),
    refused("a set of comments only", ["1", "3", "-fe_reg_load", "notes.set"], "the set holds no register",
            files={"notes.set": b"# 1c 0a\n\n   # 1d 00\n"}),
    refused("a save whose every read failed", ["1", "3", "-fe_reg_compare", "failed.set"],
            "the set holds no register", files={"failed.set": saved_set(0x1C, 0x1F, lambda reg: None)}),
    refused("/dev/null", ["1", "3", "-fe_reg_compare", "/dev/null"], "the set holds no register", needs=("posix",)),
    refused("a line of 257 bytes", ["1", "3", "-fe_reg_load", "long.set"], "the line is longer than 256 bytes", 2,
            files={"long.set": b"1c 0a\n" + b"1d 00" + b" " * 252 + b"\n"}),
    Case("a UTF-8 byte-order mark is skipped", ["1", "3", "-fe_reg_compare", "notepad.set"],
         files={"notepad.set": b"\xef\xbb\xbf# from Notepad\r\n1c 0a\r\n"}, before=[["1", "3", "-fe_reg_write", "1c", "a"]],
         out=b"\nFE COMPARE Registers=1 Differ=0 Unread=0\n"),
    refused("CR-only line ends", ["1", "3", "-fe_reg_load", "mac.set"], "the line ends in CR alone", 1,
            files={"mac.set": b"1c 0a # old Mac\r1d 00\r"}),
    refused("a NUL byte in a comment", ["1", "3", "-fe_reg_load", "comment.set"], "the line holds a NUL byte", 2,
            files={"comment.set": b"1c 0a\n1d 00 # \x00\n"}),
    refused("a control byte in a file name", ["1", "3", "-fe_reg_compare", "forged\nferegtool: fine\x1b[2K.set"],
            "No such file or directory", file="forged\\x0Aferegtool: fine\\x1B[2K.set", needs=("posix",)),
    # A name of bytes that are no character's is said whole, each byte as
    # \xHH (alone, 0x80 is a control to a terminal of 8-bit controls), and
    # nothing after it.
    Case("a file name of 300 bytes that are no UTF-8 character", ["1", "3", "-fe_reg_compare", "\udc80" * 300],
         err=b"feregtool: " + b"\\x80" * 300 + b": File name too long\n", status=2, trace=[], needs=("posix",)),
    # On Windows a name such as nul.set is a device in any folder.
    refused("a set named like the NUL device", ["1", "3", "-fe_reg_compare", "nul.set"],
            "names a device, not a file on a disk", files={"nul.set": b"20 5a\n"}, needs=("windows",)),
    refused("a set named like a serial port", ["1", "3", "-fe_reg_load", "sets\\COM1.set"],
            "names a device, not a file on a disk", needs=("windows",)),
    # What a name does not give away, the file's type does.
    refused("a character device on Windows", ["1", "3", "-fe_reg_compare", "Z:\\dev\\zero"],
            "is not a file on a disk", needs=("windows",)),
    refused("a set named like the AUX device", ["1", "3", "-fe_reg_compare", "aux"],
            "names a device, not a file on a disk", files={"aux": b"20 5a\n"}, needs=("windows",)),
]

GROUPS = {"set_refusals": SET_REFUSAL_CASES}
