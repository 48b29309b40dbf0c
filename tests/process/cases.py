"""The table of process-level cases: what a user types, and exactly what
feregtool and the simulated card answer."""

import os
import re
import shutil
import signal
import stat
import subprocess
import tempfile
import time
from dataclasses import dataclass, field
from typing import Callable, Optional

USAGE = b"Usage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n"
NEW_USAGE = b"\n" + USAGE
OPEN_FAILED = b"Failed to open file descriptor\n"


def open_refused(span=1, chan=3, fd=-1):
    """Standard error's line after a refused open: which channel, and what
    the library's open returned."""
    return f"feregtool: span {span} channel {chan} could not be opened ({fd})\n".encode()


@dataclass
class Case:
    name: str
    args: list
    out: bytes = b""
    err: bytes = b""
    status: int = 0
    # Expected trace lines; [] means no library call at all, None skips the check.
    trace: Optional[list] = None
    env: dict = field(default_factory=dict)
    before: list = field(default_factory=list)  # tool runs that set the card up
    after: list = field(default_factory=list)  # (args, stdout) checked afterwards
    merged: bool = False  # stdout and stderr on one pipe
    check: Optional[Callable] = None  # a case that drives the runs itself
    prepare: Optional[Callable] = None  # prepare(work) lays out files first
    verify: Optional[Callable] = None  # verify(work) returns problems found after the run
    stdout: Optional[str] = None  # "full", "closed" or "gone": see Runner.start
    umask: int = -1  # the run's umask; -1 keeps the runner's
    fsize: Optional[int] = None  # the run's file-size limit in bytes (ulimit -f)
    memory: Optional[int] = None  # the run's address-space limit in bytes (ulimit -v)
    user: Optional[int] = None  # the id of another user to run as
    files: dict = field(default_factory=dict)  # name: content, laid in the run's own folder
    stdin: Optional[bytes] = None  # what standard input holds; else it is empty
    # Standard input otherwise than a file that holds stdin: "pipe" (a pipe
    # that holds it), "terminal", "closed", or the name of a file of the case.
    stdin_from: Optional[str] = None
    needs: tuple = ()  # "posix", "root": what the case needs of the target
    windows_err: Optional[bytes] = None  # stderr on Windows, where it differs


def fd(span, chan):
    """The simulated card's descriptor for a channel."""
    return (span - 1) * 31 + (chan - 1)


def nothing_at(name):
    return lambda work: [f"{name} was made"] if os.path.lexists(os.path.join(work, name)) else []


def read_line(reg, data):
    return f"\nFE READ Reg=0x{reg:04X} Data={data:02X}\n".encode()


def write_line(reg, value):
    return f"\nFE WRITE Reg=0x{reg:04X} Data={value:02X}\n".encode()


def opened(span, chan):
    return f"open span={span} chan={chan} -> {fd(span, chan)}"


def read_trace(span, chan, reg, result, data=None):
    line = f"fe_reg_read fd={fd(span, chan)} reg=0x{reg:08X} -> {result}"
    return line + (f" data=0x{data:02X}" if data is not None else "")


def write_trace(span, chan, reg, data, result):
    return f"fe_reg_write fd={fd(span, chan)} reg=0x{reg:08X} data=0x{data:02X} -> {result}"


def closed(span, chan):
    return f"close fd={fd(span, chan)}"


def trace_lines(trace):
    """The lines of a trace; none where the run made no library call."""
    if not os.path.exists(trace):
        return []
    with open(trace, "rb") as f:
        return f.read().decode().splitlines()


def read_ok(name, args, span, chan, reg, data=0, **kw):
    return Case(name, args, out=read_line(reg, data),
                trace=[opened(span, chan), read_trace(span, chan, reg, 0, data), closed(span, chan)], **kw)


def refusal(why):
    return f"feregtool: {why}; see feregtool --help\n".encode()


def missing(what, keyword=None):
    return refusal((f"{keyword}: " if keyword else "") + f"missing {what}")


def not_a_number(what, arg):
    kind = "decimal" if what in ("span", "channel") else "hexadecimal"
    return refusal(f'{what} "{arg}" is not a {kind} number')


def not_an_operation(arg):
    return refusal(f'"{arg}" is not an operation')


def name_without_map(what, arg):
    """A word that could be a register's name, given without a map."""
    return refusal(f'{what} "{arg}" is not a hexadecimal number; a register\'s name needs --map MAP')


def quoted(word):
    """A word as a message quotes it: each byte that is a control byte, not
    ASCII, a quote or a backslash as \\xHH."""
    return '"' + "".join(chr(b) if 0x20 <= b < 0x7F and b not in b'"\\' else f"\\x{b:02X}"
                         for b in word.encode("utf-8", "surrogateescape")) + '"'


def ignored(after, *words):
    """The line that names the words a command line ignores."""
    return f"feregtool: ignored after {after}: {' '.join(quoted(w) for w in words)}\n".encode()


def wider(value, where=""):
    """The line that says a write's value is wider than the byte written."""
    return f"feregtool: {where}value 0x{value:X} is wider than a byte: 0x{value & 0xFF:02X} is written\n".encode()


def usage(name, args, err, out=NEW_USAGE):
    return Case(name, args, out=out, err=err, status=2, trace=[])


USAGE_CASES = [
    usage("no arguments", [], missing("span"), USAGE),
    usage("span only", ["1"], missing("channel"), USAGE),
    usage("span and channel only", ["1", "3"], missing("operation"), USAGE),
    usage("read keyword without register", ["1", "3", "-fe_reg_read"], missing("register", "-fe_reg_read")),
    usage("write keyword without register", ["1", "3", "-fe_reg_write"], missing("register", "-fe_reg_write")),
    usage("write keyword without value", ["1", "3", "-fe_reg_write", "20"], missing("value", "-fe_reg_write")),
    usage("keyword in upper case", ["1", "3", "-FE_REG_READ", "1f"], not_an_operation("-FE_REG_READ")),
    usage("keyword shortened", ["1", "3", "-fe_reg", "1f"], not_an_operation("-fe_reg")),
    usage("keyword with a suffix", ["1", "3", "-fe_reg_readx", "1f"], not_an_operation("-fe_reg_readx")),
    usage("keyword without its dash", ["1", "3", "fe_reg_read", "1f"], not_an_operation("fe_reg_read")),
    usage("keyword mistyped", ["1", "3", "-fe_reg_rd", "1f"], not_an_operation("-fe_reg_rd")),
    usage("empty keyword", ["1", "3", "", "1f"], not_an_operation("")),
    usage("unknown keyword among five", ["1", "3", "-read", "1f", "2"], not_an_operation("-read")),
    # A control character in a refused argument is shown, not sent to the terminal.
    usage("keyword with an escape character", ["1", "3", "-fe_reg_read\x1b[2J", "1f"],
          not_an_operation("-fe_reg_read\\x1B[2J")),
    # An operand without any digit would otherwise address register 0.
    usage("empty register", ["1", "3", "-fe_reg_read", ""], not_a_number("register", "")),
    usage("blank register", ["1", "3", "-fe_reg_read", "   "], not_a_number("register", "   ")),
    usage("sign alone as register", ["1", "3", "-fe_reg_read", "-"], not_a_number("register", "-")),
    usage("plus alone as register", ["1", "3", "-fe_reg_read", "+"], not_a_number("register", "+")),
    usage("register g", ["1", "3", "-fe_reg_read", "g"], name_without_map("register", "g")),
    usage("register reg20", ["1", "3", "-fe_reg_read", "reg20"], name_without_map("register", "reg20")),
    usage("register x1f", ["1", "3", "-fe_reg_read", "x1f"], name_without_map("register", "x1f")),
    usage("write register zz", ["1", "3", "-fe_reg_write", "zz", "5"], name_without_map("register", "zz")),
    usage("write value zz", ["1", "3", "-fe_reg_write", "20", "zz"], not_a_number("value", "zz")),
    usage("write value empty", ["1", "3", "-fe_reg_write", "20", ""], not_a_number("value", "")),
    usage("write value sign alone", ["1", "3", "-fe_reg_write", "20", "-"], not_a_number("value", "-")),
    # A number is the whole argument: a mistake after the first digit is
    # refused rather than read up to it.
    usage("write register with a letter O", ["1", "3", "-fe_reg_write", "4O", "55"], not_a_number("register", "4O")),
    usage("register with trailing text", ["1", "3", "-fe_reg_read", "1fh"], not_a_number("register", "1fh")),
    usage("register 0x alone", ["1", "3", "-fe_reg_read", "0x"], not_a_number("register", "0x")),
    usage("register 0x and no digit", ["1", "3", "-fe_reg_read", "0xg"], not_a_number("register", "0xg")),
    usage("write value with trailing text", ["1", "3", "-fe_reg_write", "20", "5a5a!"],
          not_a_number("value", "5a5a!")),
    usage("span in hexadecimal", ["0x1", "3", "-fe_reg_read", "1f"], not_a_number("span", "0x1")),
    usage("span with trailing text", ["2x", "3", "-fe_reg_read", "1"], not_a_number("span", "2x")),
    usage("span without digits", ["x", "3", "-fe_reg_read", "1"], not_a_number("span", "x")),
    usage("span 0x10", ["0x10", "3", "-fe_reg_read", "1"], not_a_number("span", "0x10")),
    usage("channel with trailing text", ["1", "3x", "-fe_reg_read", "1"], not_a_number("channel", "3x")),
    usage("empty channel", ["1", "", "-fe_reg_write", "1", "2"], not_a_number("channel", "")),
    usage("bad span is named before a bad register", ["x", "3", "-fe_reg_read", "g"], not_a_number("span", "x")),
    usage("dump keyword without register", ["1", "3", "-fe_reg_dump"], missing("first register", "-fe_reg_dump")),
    usage("dump of register g", ["1", "3", "-fe_reg_dump", "g"], name_without_map("first register", "g")),
    usage("dump to register zz", ["1", "3", "-fe_reg_dump", "20", "zz"], name_without_map("last register", "zz")),
    usage("dump to an empty register", ["1", "3", "-fe_reg_dump", "20", ""], not_a_number("last register", "")),
    # The range is judged only once every number is well formed.
    usage("backwards dump with a bad span", ["1x", "3", "-fe_reg_dump", "20", "10"], not_a_number("span", "1x")),
    usage("modify without mask", ["1", "3", "-fe_reg_modify", "20", "1"], missing("mask", "-fe_reg_modify")),
    usage("modify without value", ["1", "3", "-fe_reg_modify", "20"], missing("value", "-fe_reg_modify")),
    usage("modify of register x", ["1", "3", "-fe_reg_modify", "x", "1", "1"], name_without_map("register", "x")),
    usage("modify with mask g", ["1", "3", "-fe_reg_modify", "20", "1", "g"], not_a_number("mask", "g")),
    usage("dump keyword in upper case", ["1", "3", "-FE_REG_DUMP", "0"], not_an_operation("-FE_REG_DUMP")),
    # An option of the tool after the span would be ignored with what it asks
    # for: it is refused, naming it.
    usage("version keyword in the keyword place", ["1", "3", "--version", "0"],
          refusal('"--version" is an option, which goes before the span')),
    # The usage line reaches a shared pipe before the line that says why.
    Case("usage before its reason on a shared pipe", ["1", "3", "-fe_reg_read", "g"], merged=True,
         out=NEW_USAGE + name_without_map("register", "g"), status=2, trace=[]),
]

READ_CASES = [
    read_ok("fresh register reads 00", ["1", "3", "-fe_reg_read", "1f"], 1, 3, 0x1F),
    read_ok("written byte reads back", ["1", "3", "-fe_reg_read", "1f"], 1, 3, 0x1F, 0x0A,
            before=[["1", "3", "-fe_reg_write", "1f", "0a"]]),
    read_ok("register in upper case", ["1", "3", "-fe_reg_read", "1F"], 1, 3, 0x1F),
    read_ok("register with 0x", ["1", "3", "-fe_reg_read", "0x1F"], 1, 3, 0x1F),
    read_ok("register with 0X", ["1", "3", "-fe_reg_read", "0X1f"], 1, 3, 0x1F),
    read_ok("register with leading blanks", ["1", "3", "-fe_reg_read", "  \t1f"], 1, 3, 0x1F),
    read_ok("register with plus", ["1", "3", "-fe_reg_read", "+1f"], 1, 3, 0x1F),
    read_ok("register with trailing blanks", ["1", "3", "-fe_reg_read", "1f \t"], 1, 3, 0x1F),
    read_ok("register 0x0", ["1", "3", "-fe_reg_read", "0x0"], 1, 3, 0),
    read_ok("register with many leading zeros", ["1", "3", "-fe_reg_read", "000000000000ffff"],
            1, 3, 0xFFFF),
    read_ok("arguments after the register ignored", ["1", "3", "-fe_reg_read", "1f", "zz", "-x"],
            1, 3, 0x1F, err=ignored("-fe_reg_read reg", "zz", "-x")),
    read_ok("span with blanks and sign", [" +8 ", "31", "-fe_reg_read", "1"], 8, 31, 1),
    read_ok("channel 010 is decimal ten", ["1", "010", "-fe_reg_read", "1"], 1, 10, 1),
    read_ok("other channels are separate", ["1", "4", "-fe_reg_read", "1f"], 1, 4, 0x1F, 0,
            before=[["1", "3", "-fe_reg_write", "1f", "0a"], ["2", "3", "-fe_reg_write", "1f", "0b"]]),
    Case("register above 0xFFFF is passed whole", ["1", "3", "-fe_reg_read", "12345"],
         err=b"Error, velkaro_fe_reg_read failed -22\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0x12345, -22), closed(1, 3)]),
    Case("register -1 wraps to 0xFFFFFFFF", ["1", "3", "-fe_reg_read", "-1"],
         err=b"Error, velkaro_fe_reg_read failed -22\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0xFFFFFFFF, -22), closed(1, 3)]),
    Case("register beyond 32 bits saturates", ["1", "3", "-fe_reg_read", "123456789abc"],
         err=b"Error, velkaro_fe_reg_read failed -22\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0xFFFFFFFF, -22), closed(1, 3)]),
]

WRITE_CASES = [
    Case("write echoes the whole value and writes its low byte", ["1", "3", "-fe_reg_write", "20", "1ff"],
         out=write_line(0x20, 0x1FF), err=wider(0x1FF),
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0xFF, 0), closed(1, 3)],
         after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0xFF))]),
    Case("small value echoed with two digits", ["1", "3", "-fe_reg_write", "20", "5"],
         out=write_line(0x20, 5),
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0x05, 0), closed(1, 3)]),
    Case("value -1 echoed whole", ["1", "3", "-fe_reg_write", "0x20", "-1"],
         out=write_line(0x20, 0xFFFFFFFF), err=wider(0xFFFFFFFF),
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0xFF, 0), closed(1, 3)]),
    Case("value beyond 32 bits saturates", ["1", "3", "-fe_reg_write", "20", "1234567890"],
         out=write_line(0x20, 0xFFFFFFFF), err=wider(0xFFFFFFFF),
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0xFF, 0), closed(1, 3)]),
    Case("arguments after the value ignored", ["8", "31", "-fe_reg_write", "ffff", "a5", "zz"],
         out=write_line(0xFFFF, 0xA5), err=ignored("-fe_reg_write reg value", "zz"),
         trace=[opened(8, 31), write_trace(8, 31, 0xFFFF, 0xA5, 0), closed(8, 31)],
         after=[(["8", "31", "-fe_reg_read", "ffff"], read_line(0xFFFF, 0xA5)),
                (["8", "31", "-fe_reg_read", "fffe"], read_line(0xFFFE, 0))]),
    Case("wide register echoed with all its digits", ["1", "3", "-fe_reg_write", "12345", "5"],
         out=write_line(0x12345, 5), err=b"Error, velkaro_fe_reg_write failed -22\n", status=1,
         trace=[opened(1, 3), write_trace(1, 3, 0x12345, 0x05, -22), closed(1, 3)]),
]

FAILURE_CASES = [
    Case("open refused", ["1", "3", "-fe_reg_read", "1f"], env={"VELKARO_SIM_FAIL_OPEN": "1"},
         out=OPEN_FAILED, err=open_refused(), status=1, trace=["open span=1 chan=3 -> -1"]),
    Case("open refused before a write", ["1", "3", "-fe_reg_write", "20", "5"],
         env={"VELKARO_SIM_FAIL_OPEN": "1"}, out=OPEN_FAILED, err=open_refused(), status=1,
         trace=["open span=1 chan=3 -> -1"],
         after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0))]),
    Case("open refused, on a shared pipe: the line, then which channel", ["9", "1", "-fe_reg_write", "20", "1"],
         merged=True, out=OPEN_FAILED + open_refused(9, 1), status=1, trace=["open span=9 chan=1 -> -1"]),
    Case("span 0, which the card refuses", ["0", "3", "-fe_reg_read", "1"],
         out=OPEN_FAILED, err=open_refused(0, 3), status=1, trace=["open span=0 chan=3 -> -1"]),
    Case("span 9 does not exist", ["9", "1", "-fe_reg_read", "1"],
         out=OPEN_FAILED, err=open_refused(9, 1), status=1, trace=["open span=9 chan=1 -> -1"]),
    Case("channel 32 does not exist", ["1", "32", "-fe_reg_read", "1"],
         out=OPEN_FAILED, err=open_refused(1, 32), status=1, trace=["open span=1 chan=32 -> -1"]),
    Case("negative channel", ["1", "-3", "-fe_reg_read", "1"],
         out=OPEN_FAILED, err=open_refused(1, -3), status=1, trace=["open span=1 chan=-3 -> -1"]),
    Case("huge span saturates", ["99999999999", "1", "-fe_reg_read", "1"],
         out=OPEN_FAILED, err=open_refused(2147483647, 1), status=1, trace=["open span=2147483647 chan=1 -> -1"]),
    Case("huge negative channel saturates", ["1", "-99999999999", "-fe_reg_read", "1"],
         out=OPEN_FAILED, err=open_refused(1, -2147483648), status=1, trace=["open span=1 chan=-2147483648 -> -1"]),
    Case("read refused", ["1", "3", "-fe_reg_read", "1f"], env={"VELKARO_SIM_READ_STATUS": "-5"},
         err=b"Error, velkaro_fe_reg_read failed -5\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0x1F, -5), closed(1, 3)]),
    Case("read refused with a positive status", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_READ_STATUS": "2147483647"},
         err=b"Error, velkaro_fe_reg_read failed 2147483647\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0x1F, 2147483647), closed(1, 3)]),
    Case("write refused leaves the register as it was", ["1", "3", "-fe_reg_write", "20", "66"],
         env={"VELKARO_SIM_WRITE_STATUS": "7"}, before=[["1", "3", "-fe_reg_write", "20", "55"]],
         out=write_line(0x20, 0x66), err=b"Error, velkaro_fe_reg_write failed 7\n", status=1,
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0x66, 7), closed(1, 3)],
         after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0x55))]),
    Case("read status knob does not touch a write", ["1", "3", "-fe_reg_write", "20", "1"],
         env={"VELKARO_SIM_READ_STATUS": "-5"}, out=write_line(0x20, 1),
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0x01, 0), closed(1, 3)]),
    Case("write echo comes before the error on a shared pipe", ["1", "3", "-fe_reg_write", "20", "5"],
         env={"VELKARO_SIM_WRITE_STATUS": "-5"}, merged=True,
         out=write_line(0x20, 5) + b"Error, velkaro_fe_reg_write failed -5\n", status=1,
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0x05, -5), closed(1, 3)]),
]


# A status knob that is set but not a signed decimal in the 32-bit range
# fails the call rather than let it change the card.
for knob in ["abc", "99999999999", "-2147483649", "-5 ", " -5", "--5", "5x", "0x10"]:
    FAILURE_CASES += [
        Case(f"malformed read status {knob!r}", ["1", "3", "-fe_reg_read", "20"],
             env={"VELKARO_SIM_READ_STATUS": knob}, err=b"Error, velkaro_fe_reg_read failed -22\n", status=1,
             trace=[opened(1, 3), read_trace(1, 3, 0x20, -22), closed(1, 3)]),
        Case(f"malformed write status {knob!r}", ["1", "3", "-fe_reg_write", "20", "66"],
             env={"VELKARO_SIM_WRITE_STATUS": knob}, before=[["1", "3", "-fe_reg_write", "20", "55"]],
             out=write_line(0x20, 0x66), err=b"Error, velkaro_fe_reg_write failed -22\n", status=1,
             trace=[opened(1, 3), write_trace(1, 3, 0x20, 0x66, -22), closed(1, 3)],
             after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0x55))]),
    ]
# Every knob reads a number the same way: any zero is unset.
for zero in ["0", "00", "-0", "+0"]:
    FAILURE_CASES += [
        read_ok(f"read status {zero!r} forces nothing", ["1", "3", "-fe_reg_read", "20"], 1, 3, 0x20,
                env={"VELKARO_SIM_READ_STATUS": zero}),
        read_ok(f"open failure {zero!r} forces nothing", ["1", "3", "-fe_reg_read", "20"], 1, 3, 0x20,
                env={"VELKARO_SIM_FAIL_OPEN": zero}),
    ]
FAILURE_CASES += [
    read_ok("empty read status forces nothing", ["1", "3", "-fe_reg_read", "20"], 1, 3, 0x20,
            env={"VELKARO_SIM_READ_STATUS": ""}),
    Case("open refused by any non-zero number", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_FAIL_OPEN": "-7"}, out=OPEN_FAILED, err=open_refused(), status=1, trace=["open span=1 chan=3 -> -1"]),
    Case("open refused by a knob that is not a number", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_FAIL_OPEN": "yes"}, out=OPEN_FAILED, err=open_refused(), status=1, trace=["open span=1 chan=3 -> -1"]),
    Case("lowest write status", ["1", "3", "-fe_reg_write", "20", "1"],
         env={"VELKARO_SIM_WRITE_STATUS": "-2147483648"}, out=write_line(0x20, 1),
         err=b"Error, velkaro_fe_reg_write failed -2147483648\n", status=1,
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0x01, -2147483648), closed(1, 3)]),
]


def default_folder_env(work):
    """No VELKARO_SIM_DIR, and a temporary folder of the case's own."""
    os.makedirs(os.path.join(work, "tmp"), exist_ok=True)
    return {"VELKARO_SIM_DIR": None, "TMPDIR": os.path.join(work, "tmp")}


def default_folder(work):
    return os.path.join(work, "tmp", f"velkaro-sim-{os.getuid()}")


def default_folder_made_private(umask, user=None):
    def check(runner, work):
        """Under any umask the card makes its default folder 0700, and uses
        it from one run to the next; user, when given, is another user to
        run as, for whom the folder's mode is not bypassed as for root."""
        env = runner.env(None, None, default_folder_env(work))
        if user is not None:
            os.chmod(work, 0o755)
            os.chmod(os.path.join(work, "tmp"), 0o1777)
        uid = os.getuid() if user is None else user
        problems = []
        out, err, status = runner.run(["2", "4", "-fe_reg_write", "10", "3c"], env, umask=umask, user=user)
        if (out, err, status) != (runner.expected_text(write_line(0x10, 0x3C)), b"", 0):
            problems.append(f"write: {out!r} {err!r} status {status}")
        folder = os.path.join(work, "tmp", f"velkaro-sim-{uid}")
        if not os.path.isdir(folder) or os.path.islink(folder):
            return problems + [f"no folder {folder}: {os.listdir(os.path.join(work, 'tmp'))}"]
        mode = stat.S_IMODE(os.lstat(folder).st_mode)
        if mode != 0o700:
            problems.append(f"default folder has mode {mode:o}")
        out, err, status = runner.run(["2", "4", "-fe_reg_read", "10"], env, user=user)
        if (out, status) != (runner.expected_text(read_line(0x10, 0x3C)), 0):
            problems.append(f"read back: {out!r} {err!r} status {status}")
        return problems
    return check


def planted_default_folder(make):
    def prepare(work):
        os.makedirs(os.path.join(work, "tmp"))
        make(work, default_folder(work))
    return prepare


def link_to_elsewhere(work, folder):
    os.makedirs(os.path.join(work, "elsewhere"))
    os.symlink(os.path.join(work, "elsewhere"), folder)


def folder_with_mode(mode):
    def make(work, folder):
        os.mkdir(folder)
        os.chmod(folder, mode)
    return make


def folder_of_nobody(work, folder):
    os.mkdir(folder, 0o700)
    os.chown(folder, 65534, 65534)


def refused_default(name, make, why, **kw):
    return Case(name, ["1", "3", "-fe_reg_write", "1f", "1"], env={"VELKARO_SIM_DIR": None,
                                                                  "TMPDIR": "{work}/tmp"},
                prepare=planted_default_folder(make), out=OPEN_FAILED, status=1,
                err=b"velkaro-sim: state folder {work}/tmp/velkaro-sim-{uid} " + why + b"\n" + open_refused(),
                trace=["open span=1 chan=3 -> -1"], **kw)


DEFAULT_FOLDER_CASES = [
    Case("default folder is made private under umask 0", [], check=default_folder_made_private(0),
         needs=("posix",)),
    Case("default folder is made private under umask 0477", [], check=default_folder_made_private(0o477, 65534),
         needs=("posix", "root")),
    # The temporary folder is the system's: parents made by the card would
    # be open to anyone.
    Case("missing temporary folder is not made", ["1", "3", "-fe_reg_write", "1f", "1"], umask=0,
         env={"VELKARO_SIM_DIR": None, "TMPDIR": "{work}/no/such/tmp"}, out=OPEN_FAILED, status=1,
         err=b"velkaro-sim: cannot make state folder {work}/no/such/tmp/velkaro-sim-{uid}: No such file or directory\n"
         + open_refused(),
         trace=["open span=1 chan=3 -> -1"], verify=nothing_at("no"), needs=("posix",)),
    refused_default("link planted as default folder", link_to_elsewhere, b"is a symbolic link",
                    verify=lambda work: [f"written through the link: {os.listdir(os.path.join(work, 'elsewhere'))}"]
                    if os.listdir(os.path.join(work, "elsewhere")) else [], needs=("posix",)),
    refused_default("default folder writable by all", folder_with_mode(0o777), b"is writable by other users",
                    needs=("posix",)),
    refused_default("default folder writable by its group", folder_with_mode(0o770),
                    b"is writable by other users", needs=("posix",)),
    refused_default("file planted as default folder", lambda work, folder: put_file(folder, 1),
                    b"is not a folder", needs=("posix",)),
    refused_default("default folder of another user", folder_of_nobody, b"belongs to another user",
                    needs=("posix", "root")),
    read_ok("default folder of the user, readable by all", ["1", "3", "-fe_reg_read", "1f"], 1, 3, 0x1F,
            env={"VELKARO_SIM_DIR": None, "TMPDIR": "{work}/tmp"},
            prepare=planted_default_folder(folder_with_mode(0o755)), needs=("posix",)),
]


def lost(why):
    return f"feregtool: cannot write standard output: {why}\n".encode()




def dump_table(first, last, data):
    """The table that a dump of first to last prints, from a reference of
    its own: data(reg) is the byte of a register, or None for a failed read."""
    digits = max(4, len(f"{last & ~0xF:X}"))
    lines = [b"", b" " * (digits + 3) + b"".join(f"  {c:X}".encode() for c in range(16))]
    for row in range(first & ~0xF, last + 1, 16):
        cells = []
        for reg in range(row, min(row + 16, last + 1)):
            value = data(reg) if reg >= first else b""
            cells.append(b"   " if reg < first else b" XX" if value is None else f" {value:02X}".encode())
        lines.append(f"0x{row:0{digits}X}:".encode() + b"".join(cells))
    return b"\n".join(lines) + b"\n"


def dump_trace(span, chan, first, last, data):
    lines = [opened(span, chan)]
    for reg in range(first, last + 1):
        value = data(reg)
        lines.append(read_trace(span, chan, reg, -22 if value is None else 0, value))
    return lines + [closed(span, chan)]


def card(**registers):
    """A simulated card's registers: names like r1c give the register in hex;
    above 0xFFFF a read fails."""
    values = {int(name[1:], 16): value for name, value in registers.items()}
    return lambda reg: None if reg > 0xFFFF else values.get(reg, 0)


def dump_ok(name, first, last, data=card(), status=0, **kw):
    args = ["1", "3", "-fe_reg_dump", f"{first:x}"] + ([] if kw.pop("no_last", False) else [f"{last:x}"])
    failed = [data(reg) for reg in range(first, last + 1)].count(None)
    return Case(name, args, out=dump_table(first, last, data),
                err=b"Error, velkaro_fe_reg_read failed -22\n" if failed else b"", status=1 if failed else 0,
                trace=dump_trace(1, 3, first, last, data), **kw)


def stdout_writes(runner, work, args, terminal):
    """How many writes the run makes to standard output, as strace counts
    them, with standard output a file or a terminal."""
    env = runner.env(os.path.join(work, "state"), None, {})
    log = os.path.join(work, "strace.log")
    main, side = os.openpty() if terminal else (None, tempfile.TemporaryFile())
    try:
        subprocess.run(["strace", "-o", log, "-e", "trace=write"] + runner.command + args, env=env,
                       stdin=subprocess.DEVNULL, stdout=side, stderr=subprocess.DEVNULL, timeout=120)
        # The door's writes of no bytes ask whether output would be taken;
        # they write nothing.
        with open(log) as f:
            return sum(1 for line in f if line.startswith("write(1,") and
                       re.match(r'write\(1, "", 0\)\s*= 0$', line) is None)
    finally:
        if terminal:
            os.close(main)
            os.close(side)
        else:
            side.close()


def dump_writes(runner, work):
    """To a file the largest dump (4,097 lines) goes out in a few dozen
    writes; to a terminal each line shows as it is printed."""
    problems = []
    to_file = stdout_writes(runner, work, ["1", "3", "-fe_reg_dump", "0", "ffff"], terminal=False)
    if not 1 <= to_file <= 40:
        problems.append(f"a dump of 65,536 registers to a file made {to_file} writes, not a few dozen")
    to_terminal = stdout_writes(runner, work, ["1", "3", "-fe_reg_dump", "0", "3f"], terminal=True)
    if to_terminal != 6:
        problems.append(f"a dump of 6 lines to a terminal made {to_terminal} writes, not one a line")
    return problems


EXAMPLE_CARD = [["1", "3", "-fe_reg_write", "1c", "0a"], ["1", "3", "-fe_reg_write", "20", "5a"]]

DUMP_CASES = [
    Case("dump of a part of two rows", ["1", "3", "-fe_reg_dump", "1c", "23"], before=EXAMPLE_CARD,
         out=b"\n"
             b"         0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F\n"
             b"0x0010:                                     0A 00 00 00\n"
             b"0x0020: 5A 00 00 00\n",
         trace=dump_trace(1, 3, 0x1C, 0x23, card(r1c=0x0A, r20=0x5A))),
    Case("dump across the card's last register", ["1", "3", "-fe_reg_dump", "fff8", "10007"],
         before=[["1", "3", "-fe_reg_write", "ffff", "ff"]],
         out=b"\n"
             b"          0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F\n"
             b"0x0FFF0:                         00 00 00 00 00 00 00 FF\n"
             b"0x10000: XX XX XX XX XX XX XX XX\n",
         err=b"Error, velkaro_fe_reg_read failed -22\n", status=1,
         trace=dump_trace(1, 3, 0xFFF8, 0x10007, card(rffff=0xFF))),
    dump_ok("dump of 256 registers by default", 0, 0xFF, card(r0=1, r1f=0x1F, rff=0xFE), no_last=True,
            before=[["1", "3", "-fe_reg_write", "0", "1"], ["1", "3", "-fe_reg_write", "1f", "1f"],
                    ["1", "3", "-fe_reg_write", "ff", "fe"]]),
    dump_ok("dump of 256 registers from an unaligned one", 0x85, 0x184, no_last=True),
    dump_ok("dump of one register", 0x20, 0x20),
    Case("dump output buffered for a file, by line for a terminal", [], check=dump_writes,
         needs=("strace",)),
    dump_ok("dump stops at the last register there is", 0xFFFFFFFE, 0xFFFFFFFF, no_last=True),
    dump_ok("dump of the most registers at once", 0x10, 0x1000F),
    Case("dump with the card refusing every read", ["1", "3", "-fe_reg_dump", "1e", "21"],
         env={"VELKARO_SIM_READ_STATUS": "-5"}, merged=True,
         out=dump_table(0x1E, 0x21, lambda reg: None) + b"Error, velkaro_fe_reg_read failed -5\n", status=1,
         trace=[opened(1, 3)] + [read_trace(1, 3, reg, -5) for reg in range(0x1E, 0x22)] + [closed(1, 3)]),
    Case("dump with the open refused", ["1", "3", "-fe_reg_dump", "0"], env={"VELKARO_SIM_FAIL_OPEN": "1"},
         out=OPEN_FAILED, err=open_refused(), status=1, trace=["open span=1 chan=3 -> -1"]),
    Case("dump range backwards", ["1", "3", "-fe_reg_dump", "20", "1f"], status=2, trace=[],
         err=b"feregtool: -fe_reg_dump: the last register is below the first\n"),
    Case("dump range one register too long", ["1", "3", "-fe_reg_dump", "10", "10010"], status=2, trace=[],
         err=b"feregtool: -fe_reg_dump: more than 65536 registers\n"),
    Case("dump range of every register", ["1", "3", "-fe_reg_dump", "0", "-1"], status=2, trace=[],
         err=b"feregtool: -fe_reg_dump: more than 65536 registers\n"),
]

MODIFY_CASES = [
    Case("modify the low four bits", ["1", "3", "-fe_reg_modify", "20", "01", "0f"],
         before=[["1", "3", "-fe_reg_write", "20", "5a"]],
         out=b"\nFE READ Reg=0x0020 Data=5A\n\nFE WRITE Reg=0x0020 Data=51\n",
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0x5A), write_trace(1, 3, 0x20, 0x51, 0), closed(1, 3)],
         after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0x51))]),
    Case("modify that changes nothing still writes", ["8", "31", "-fe_reg_modify", "ffff", "ff", "0"],
         out=read_line(0xFFFF, 0) + write_line(0xFFFF, 0),
         err=b"feregtool: mask 0x00 changes no bit: the byte read is written back\n",
         trace=[opened(8, 31), read_trace(8, 31, 0xFFFF, 0, 0), write_trace(8, 31, 0xFFFF, 0, 0), closed(8, 31)]),
    Case("modify counts only the low 8 bits of value and mask", ["1", "3", "-fe_reg_modify", "20", "1f0", "10f"],
         before=[["1", "3", "-fe_reg_write", "20", "5a"]],
         out=read_line(0x20, 0x5A) + write_line(0x20, 0x50),
         err=b"feregtool: value 0x1F0 is wider than a byte: 0xF0 is used\n"
             b"feregtool: mask 0x10F is wider than a byte: 0x0F is used\n",
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0x5A), write_trace(1, 3, 0x20, 0x50, 0), closed(1, 3)]),
    Case("modify with every bit selected", ["1", "3", "-fe_reg_modify", "0x20", "-1", "-1"],
         out=read_line(0x20, 0) + write_line(0x20, 0xFF),
         err=b"feregtool: value 0xFFFFFFFF is wider than a byte: 0xFF is used\n"
             b"feregtool: mask 0xFFFFFFFF is wider than a byte: 0xFF is used\n",
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0), write_trace(1, 3, 0x20, 0xFF, 0), closed(1, 3)]),
    Case("modify whose read fails writes nothing", ["1", "3", "-fe_reg_modify", "20", "1", "1"],
         env={"VELKARO_SIM_READ_STATUS": "-5"}, err=b"Error, velkaro_fe_reg_read failed -5\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0x20, -5), closed(1, 3)]),
    Case("modify of a register the card lacks", ["1", "3", "-fe_reg_modify", "10000", "1", "1"],
         err=b"Error, velkaro_fe_reg_read failed -22\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0x10000, -22), closed(1, 3)]),
    Case("modify whose write fails", ["1", "3", "-fe_reg_modify", "20", "ff", "f0"], merged=True,
         env={"VELKARO_SIM_WRITE_STATUS": "7"}, before=[["1", "3", "-fe_reg_write", "20", "5a"]],
         out=read_line(0x20, 0x5A) + write_line(0x20, 0xFA) + b"Error, velkaro_fe_reg_write failed 7\n",
         status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0x5A), write_trace(1, 3, 0x20, 0xFA, 7), closed(1, 3)],
         after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0x5A))]),
    Case("modify with the open refused", ["1", "3", "-fe_reg_modify", "20", "1", "1"],
         env={"VELKARO_SIM_FAIL_OPEN": "1"}, out=OPEN_FAILED, err=open_refused(), status=1, trace=["open span=1 chan=3 -> -1"]),
]


def project_version():
    top = os.path.join(os.path.dirname(__file__), "..", "..", "CMakeLists.txt")
    with open(top) as f:
        return re.search(r"project\(feregtool\s+VERSION (\S+)", f.read()).group(1)


def help_text(runner, work):
    """The help names every form of the command line and the exit statuses,
    points to the manual, and is the same for each way of asking."""
    env = runner.env(os.path.join(work, "state"), os.path.join(work, "trace"), {})
    problems = []
    first = None
    for args in (["--help"], ["-h"], ["/?"], ["--help", "1", "-fe_reg_read", "1f"]):
        out, err, status = runner.run(args, env)
        # Words after the help are ignored, and said to be.
        want_err = runner.expected_text(ignored(args[0], *args[1:]) if args[1:] else b"")
        if (err, status) != (want_err, 0):
            problems.append(f"{args}: {err!r} status {status}")
        first = out if first is None else first
        if out != first:
            problems.append(f"{args} prints another text: {out!r}")
    name = runner.name
    want = [name + b" span chan -fe_reg_read reg", name + b" span chan -fe_reg_write reg value",
            name + b" span chan -fe_reg_dump first [last]", name + b" span chan -fe_reg_modify reg value mask",
            b"--version", b"hexadecimal", b"Exit status: 0", b"standard output could not be written",
            b"A number is the whole", b"a register set or a\nmap was refused", b"must not overlap",
            name + b" span chan -fe_reg_save first [last]", name + b" span chan -fe_reg_compare file",
            name + b" span chan -fe_reg_load file", name + b" span chan -fe_reg_verify reg value [mask]",
            b"; 3 the card", b"answered, but not as expected", b"a wait did not see its bits in time",
            b"velkaro-sim-UID", name + b"(1)"]
    if name != b"feregtool":
        # The simulated command points at itself, never at the card command,
        # which may not be installed beside it.
        want.append(name + b" --version names the card library")
        problems += [f"help names {w!r}" for w in re.findall(rb"feregtool(?:\(1\)| --)", first)]
    problems += [f"help lacks {w!r}" for w in want if runner.expected_text(w) not in first]
    if not first.startswith(runner.expected_text(b"Usage: " + name + b" span chan -fe_reg_read reg\n")):
        problems.append(f"help does not start with the first form: {first[:60]!r}")
    if os.path.exists(os.path.join(work, "trace")):
        problems.append("help called the library")
    return problems


def own_name(runner, work):
    """The simulated command calls itself by its own name wherever it names
    itself: its version, its messages and where they point to."""
    env = runner.env(os.path.join(work, "state"), None, {})
    name = runner.name
    problems = []
    for args, stream, want in (
            (["--version"], 0, name + f" {project_version()}\n".encode()),
            (["1", "3", "-fe_reg_rd", "1f"], 1, name + b': "-fe_reg_rd" is not an operation; see ' + name
             + b" --help\n"),
            (["1", "3", "-fe_reg_compare", "nowhere.set"], 1, name + b": nowhere.set: No such file or directory\n")):
        got = runner.run(args, env, as_is=True, cwd=work)[stream]
        if not got.startswith(runner.expected_text(want)):
            problems.append(f"{args}: {got!r}, want {want!r} first")
    return problems


def version_path_escaped(runner, work):
    """The card library's path in --version shows a control character of a
    folder's name, C0 or C1, as every other path the tool prints: its bytes
    as \\xHH, or the character as \\u00XX in JSON."""
    problems = []
    for folder_name, text, json in (("card\x1b[2J", "card\\x1B[2J", "card\\u001B[2J"),
                                    ("card\u0085", "card\\xC2\\x85", "card\\u0085")):
        folder = os.path.join(work, folder_name)
        os.makedirs(os.path.join(folder, "bin"))
        os.makedirs(os.path.join(folder, "lib", "feregtool-sim"))
        shutil.copy(runner.command[-1], os.path.join(folder, "bin"))
        shutil.copy(runner.card_library(), os.path.join(folder, "lib", "feregtool-sim"))
        tool = os.path.join(folder, "bin", os.path.basename(runner.command[-1]))
        out = subprocess.run(runner.command[:-1] + [tool, "--version"], stdout=subprocess.PIPE).stdout
        want = f"card library: {work}/{text}/lib/feregtool-sim/libvelkaro-sim.so\n".encode()
        if not out.endswith(want):
            problems.append(f"--version: {out!r}")
        out = subprocess.run(runner.command[:-1] + [tool, "--json", "--version"], stdout=subprocess.PIPE).stdout
        want = f'"card_library":"{work}/{json}/lib/feregtool-sim/libvelkaro-sim.so"}}\n'.encode()
        if not out.endswith(want):
            problems.append(f"--json --version: {out!r}")
    return problems


HELP_CASES = [
    Case("help", [], check=help_text),
    Case("version names a library whose path has a control character", [], check=version_path_escaped,
         needs=("posix",)),
    Case("the command's own name", [], check=own_name),
    # The card library that the run loaded, as the system resolved it: here
    # the build's own simulated card.
    Case("version", ["--version"], out=f"feregtool {project_version()}\ncard library: {{card_library}}\n".encode(),
         trace=[]),
    Case("version with more arguments", ["--version", "3", "-fe_reg_read", "1f"],
         out=f"feregtool {project_version()}\ncard library: {{card_library}}\n".encode(),
         err=ignored("--version", "3", "-fe_reg_read", "1f"), trace=[]),
    # Too short to run, the word meant as an option is named rather than
    # what is missing.
    Case("help is taken only as argument one", ["1", "--help"], out=USAGE,
         err=refusal('"--help" is an option, which goes before the span'), status=2, trace=[]),
    Case("help in upper case is not help", ["--HELP"], out=USAGE,
         err=refusal('"--HELP" is not an option of feregtool'), status=2, trace=[]),
    Case("help to a full device", ["--help"], stdout="full", err=lost("No space left on device"), status=1,
         trace=[]),
]



# Register sets: -fe_reg_save writes one, -fe_reg_compare and -fe_reg_load
# read one whole, and check it, before the card is touched.
VERSION = project_version()


def saved_set(first, last, data, span=1, chan=3):
    """What -fe_reg_save prints, from a reference of its own: data(reg) is a
    register's byte, or None for a read that fails with -22."""
    lines = [f"# feregtool {VERSION} span {span} chan {chan} registers 0x{first:04X}-0x{last:04X}"]
    for reg in range(first, last + 1):
        value = data(reg)
        lines.append(f"# 0x{reg:04X} read failed -22" if value is None else f"0x{reg:04X} 0x{value:02X}")
    return ("\n".join(lines) + "\n").encode()


EXAMPLE_SET = b"# the lab's channel\n0x1C 0x0A\n0x1D 0x00\n0x20 0x5A\n"
# The card of the compare example: 0x1D holds 01, 0x20 holds 5A.
COMPARE_CARD = [["1", "3", "-fe_reg_write", "1c", "0a"], ["1", "3", "-fe_reg_write", "1d", "1"],
                ["1", "3", "-fe_reg_write", "20", "5a"]]


def compared(diffs, registers, differ, unread):
    return (b"\n" + b"".join(f"FE DIFF Reg=0x{reg:04X} File={f:02X} Card={c}\n".encode() for reg, f, c in diffs)
            + f"FE COMPARE Registers={registers} Differ={differ} Unread={unread}\n".encode())


def set_refused(file, why, line=None):
    where = file if line is None else f"{file}:{line}"
    return f"feregtool: {where}: {why}\n".encode()


SAVE_CASES = [
    Case("save of four registers", ["1", "3", "-fe_reg_save", "1c", "1f"],
         before=[["1", "3", "-fe_reg_write", "1c", "0a"]],
         out=b"# feregtool " + VERSION.encode() + b" span 1 chan 3 registers 0x001C-0x001F\n"
             b"0x001C 0x0A\n0x001D 0x00\n0x001E 0x00\n0x001F 0x00\n",
         trace=dump_trace(1, 3, 0x1C, 0x1F, card(r1c=0x0A))),
    Case("save of 256 registers by default", ["8", "31", "-fe_reg_save", "0x80"],
         before=[["8", "31", "-fe_reg_write", "ff", "c3"]],
         out=saved_set(0x80, 0x17F, card(rff=0xC3), 8, 31),
         trace=dump_trace(8, 31, 0x80, 0x17F, card(rff=0xC3))[:1] + [
             read_trace(8, 31, reg, 0, 0xC3 if reg == 0xFF else 0) for reg in range(0x80, 0x180)] + [closed(8, 31)]),
    Case("save goes on past failed reads", ["1", "3", "-fe_reg_save", "fffe", "10001"], merged=True,
         before=[["1", "3", "-fe_reg_write", "ffff", "7"]],
         out=saved_set(0xFFFE, 0x10001, card(rffff=7)) + b"Error, velkaro_fe_reg_read failed -22\n", status=1,
         trace=dump_trace(1, 3, 0xFFFE, 0x10001, card(rffff=7))),
    Case("save with every read refused", ["1", "3", "-fe_reg_save", "1e", "1f"],
         env={"VELKARO_SIM_READ_STATUS": "-5"},
         out=b"# feregtool " + VERSION.encode() + b" span 1 chan 3 registers 0x001E-0x001F\n"
             b"# 0x001E read failed -5\n# 0x001F read failed -5\n",
         err=b"Error, velkaro_fe_reg_read failed -5\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0x1E, -5), read_trace(1, 3, 0x1F, -5), closed(1, 3)]),
    Case("save range backwards", ["1", "3", "-fe_reg_save", "20", "1f"], status=2, trace=[],
         err=b"feregtool: -fe_reg_save: the last register is below the first\n"),
    Case("save range too long", ["1", "3", "-fe_reg_save", "0", "10000"], status=2, trace=[],
         err=b"feregtool: -fe_reg_save: more than 65536 registers\n"),
    usage("save without a register", ["1", "3", "-fe_reg_save"], missing("first register", "-fe_reg_save")),
    usage("save of register 1fh", ["1", "3", "-fe_reg_save", "1fh"], not_a_number("first register", "1fh")),
]


COMPARE_CASES = [
    Case("compare finds the one register that differs", ["1", "3", "-fe_reg_compare", "lab.set"],
         files={"lab.set": EXAMPLE_SET}, before=COMPARE_CARD,
         out=b"\nFE DIFF Reg=0x001D File=00 Card=01\nFE COMPARE Registers=3 Differ=1 Unread=0\n", status=3,
         trace=[opened(1, 3), read_trace(1, 3, 0x1C, 0, 0x0A), read_trace(1, 3, 0x1D, 0, 1),
                read_trace(1, 3, 0x20, 0, 0x5A), closed(1, 3)]),
    Case("compare of a channel that matches", ["1", "3", "-fe_reg_compare", "lab.set"],
         files={"lab.set": EXAMPLE_SET.replace(b"0x1D 0x00", b"0x1D 0x01")}, before=COMPARE_CARD,
         out=compared([], 3, 0, 0), trace=[opened(1, 3), read_trace(1, 3, 0x1C, 0, 0x0A), read_trace(1, 3, 0x1D, 0, 1),
                                           read_trace(1, 3, 0x20, 0, 0x5A), closed(1, 3)]),
    Case("compare of a set from standard input", ["1", "3", "-fe_reg_compare", "-"], stdin=EXAMPLE_SET,
         before=COMPARE_CARD, out=compared([(0x1D, 0, "01")], 3, 1, 0), status=3),
    Case("compare of a CRLF set", ["1", "3", "-fe_reg_compare", "lab.set"],
         files={"lab.set": EXAMPLE_SET.replace(b"\n", b"\r\n")}, before=COMPARE_CARD,
         out=compared([(0x1D, 0, "01")], 3, 1, 0), status=3),
    Case("compare reads a register once for each line", ["1", "3", "-fe_reg_compare", "twice.set"],
         files={"twice.set": b"20 5a\n20 5b"}, before=COMPARE_CARD,
         out=compared([(0x20, 0x5B, "5A")], 2, 1, 0), status=3,
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0x5A), read_trace(1, 3, 0x20, 0, 0x5A), closed(1, 3)]),
    Case("compare of a register the card lacks", ["1", "3", "-fe_reg_compare", "wide.set"], merged=True,
         files={"wide.set": b"10000 1\n1d 0\n1c 0a\n"}, before=COMPARE_CARD,
         out=compared([(0x10000, 1, "XX"), (0x1D, 0, "01")], 3, 1, 1) + b"Error, velkaro_fe_reg_read failed -22\n",
         status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0x10000, -22), read_trace(1, 3, 0x1D, 0, 1),
                read_trace(1, 3, 0x1C, 0, 0x0A), closed(1, 3)]),
    Case("compare of a set without a register", ["1", "3", "-fe_reg_compare", "empty.set"],
         files={"empty.set": b"# nothing\n"}, err=set_refused("empty.set", "the set holds no register"), status=2,
         trace=[]),
    Case("compare with a fault on the last line touches nothing", ["1", "3", "-fe_reg_compare", "bad.set"],
         files={"bad.set": EXAMPLE_SET + b"21 100\n"}, err=set_refused("bad.set", "the byte is above 0xFF", 5),
         status=2, trace=[]),
    Case("compare of a set that is not there", ["1", "3", "-fe_reg_compare", "nowhere.set"],
         err=set_refused("nowhere.set", "No such file or directory"), status=2, trace=[]),
    Case("compare of a folder", ["1", "3", "-fe_reg_compare", "."],
         err=set_refused(".", "Is a directory"), windows_err=set_refused(".", "Permission denied"), status=2,
         trace=[]),
    Case("compare of standard input with a fault", ["1", "3", "-fe_reg_compare", "-"], stdin=b"1c\n",
         err=set_refused("-", "a register without its byte", 1), status=2, trace=[]),
    Case("compare with the open refused", ["1", "3", "-fe_reg_compare", "lab.set"], files={"lab.set": EXAMPLE_SET},
         env={"VELKARO_SIM_FAIL_OPEN": "1"}, out=OPEN_FAILED, err=open_refused(), status=1, trace=["open span=1 chan=3 -> -1"]),
    Case("compare whose result is lost", ["1", "3", "-fe_reg_compare", "lab.set"], files={"lab.set": EXAMPLE_SET},
         before=COMPARE_CARD, stdout="full", err=lost("No space left on device"), status=1),
    usage("compare without a file", ["1", "3", "-fe_reg_compare"], missing("file", "-fe_reg_compare")),
]


LOAD_CASES = [
    Case("load writes each line in the file's order", ["2", "7", "-fe_reg_load", "lab.set"],
         files={"lab.set": b"# order matters\n20 1\n1c 0a\n\n20 ff # again\n"},
         out=write_line(0x20, 1) + write_line(0x1C, 0x0A) + write_line(0x20, 0xFF),
         trace=[opened(2, 7), write_trace(2, 7, 0x20, 1, 0), write_trace(2, 7, 0x1C, 0x0A, 0),
                write_trace(2, 7, 0x20, 0xFF, 0), closed(2, 7)],
         after=[(["2", "7", "-fe_reg_dump", "10", "2f"], dump_table(0x10, 0x2F, card(r1c=0x0A, r20=0xFF)))]),
    Case("load of a CRLF set from standard input", ["2", "7", "-fe_reg_load", "-"], stdin=b"1c 0a\r\n20 5a\r\n",
         out=write_line(0x1C, 0x0A) + write_line(0x20, 0x5A),
         trace=[opened(2, 7), write_trace(2, 7, 0x1C, 0x0A, 0), write_trace(2, 7, 0x20, 0x5A, 0), closed(2, 7)]),
    Case("load with a fault on the last line writes nothing", ["1", "3", "-fe_reg_load", "bad.set"],
         files={"bad.set": b"20 1\n21 2\n22 -3\n"}, err=set_refused("bad.set", "the byte is negative", 3),
         status=2, trace=[], after=[(["1", "3", "-fe_reg_dump", "20", "22"], dump_table(0x20, 0x22, card()))]),
    Case("load stops at the first write that fails", ["1", "3", "-fe_reg_load", "lab.set"], merged=True,
         files={"lab.set": b"20 1\n# the card has no such register\n10000 2\n21 3\n"},
         out=write_line(0x20, 1) + write_line(0x10000, 2) + b"Error, velkaro_fe_reg_write failed -22\n"
             b"Error, load stopped at lab.set:3, 1 of 3 registers written\n", status=1,
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 1, 0), write_trace(1, 3, 0x10000, 2, -22), closed(1, 3)],
         after=[(["1", "3", "-fe_reg_read", "21"], read_line(0x21, 0))]),
    Case("load with every write refused", ["1", "3", "-fe_reg_load", "lab.set"], files={"lab.set": b"20 1\n21 2\n"},
         env={"VELKARO_SIM_WRITE_STATUS": "7"}, out=write_line(0x20, 1),
         err=b"Error, velkaro_fe_reg_write failed 7\nError, load stopped at lab.set:1, 0 of 2 registers written\n",
         status=1, trace=[opened(1, 3), write_trace(1, 3, 0x20, 1, 7), closed(1, 3)]),
    Case("load stopped names its file's control bytes as such", ["1", "3", "-fe_reg_load", "lab\x1b[2J.set"],
         files={"lab\x1b[2J.set": b"10000 1\n"}, out=write_line(0x10000, 1),
         err=b"Error, velkaro_fe_reg_write failed -22\n"
             b"Error, load stopped at lab\\x1B[2J.set:1, 0 of 1 registers written\n", status=1, needs=("posix",)),
    Case("load of an empty set", ["1", "3", "-fe_reg_load", "empty.set"], files={"empty.set": b""},
         err=set_refused("empty.set", "the set holds no register"), status=2, trace=[]),
    usage("load without a file", ["1", "3", "-fe_reg_load"], missing("file", "-fe_reg_load")),
]


def round_trip(runner, work):
    """A channel saved, loaded into another channel, compares equal there;
    and the saved set is what the first channel holds."""
    env = runner.env(os.path.join(work, "state"), None, {})
    problems = []
    for reg, value in [("1c", "0a"), ("20", "5a"), ("2f", "ff"), ("10", "1")]:
        runner.run(["1", "3", "-fe_reg_write", reg, value], env)
    out, err, status = runner.run(["1", "3", "-fe_reg_save", "10", "2f"], env)
    want = runner.expected_text(saved_set(0x10, 0x2F, card(r1c=0x0A, r20=0x5A, r2f=0xFF, r10=1)))
    if (out, err, status) != (want, b"", 0):
        return [f"save: {out!r} {err!r} status {status}"]
    with open(os.path.join(work, "good.set"), "wb") as f:
        f.write(out)
    out, err, status = runner.run(["4", "9", "-fe_reg_compare", "good.set"], env, cwd=work)
    if status != 3 or not out.endswith(runner.expected_text(b"FE COMPARE Registers=32 Differ=4 Unread=0\n")):
        problems.append(f"compare before the load: {out!r} {err!r} status {status}")
    out, err, status = runner.run(["4", "9", "-fe_reg_load", "good.set"], env, cwd=work)
    if (err, status) != (b"", 0) or out.count(b"FE WRITE") != 32:
        problems.append(f"load: {err!r} status {status}")
    out, err, status = runner.run(["4", "9", "-fe_reg_compare", "good.set"], env, cwd=work)
    if (out, err, status) != (runner.expected_text(compared([], 32, 0, 0)), b"", 0):
        problems.append(f"compare after the load: {out!r} {err!r} status {status}")
    return problems


LOAD_CASES.append(Case("save, load into another channel, compare", [], check=round_trip))


def verify_failed(reg, data, expected, mask):
    return f"Error, verify Reg=0x{reg:04X} Data={data:02X} Expected={expected:02X} Mask={mask:02X}\n".encode()


VERIFY_CARD = [["1", "3", "-fe_reg_write", "30", "5b"]]

VERIFY_CASES = [
    Case("verify of a bit that is set", ["1", "3", "-fe_reg_verify", "30", "01", "01"], before=VERIFY_CARD,
         out=read_line(0x30, 0x5B), trace=[opened(1, 3), read_trace(1, 3, 0x30, 0, 0x5B), closed(1, 3)]),
    Case("verify of a bit that is clear", ["1", "3", "-fe_reg_verify", "30", "04", "04"], before=VERIFY_CARD,
         out=read_line(0x30, 0x5B), err=verify_failed(0x30, 0x5B, 0x04, 0x04), status=3,
         trace=[opened(1, 3), read_trace(1, 3, 0x30, 0, 0x5B), closed(1, 3)]),
    Case("verify of the whole byte by default", ["1", "3", "-fe_reg_verify", "30", "5b"], before=VERIFY_CARD,
         out=read_line(0x30, 0x5B)),
    Case("verify of the whole byte that differs", ["1", "3", "-fe_reg_verify", "30", "5a"], before=VERIFY_CARD,
         merged=True, out=read_line(0x30, 0x5B) + verify_failed(0x30, 0x5B, 0x5A, 0xFF), status=3),
    Case("verify counts the low 8 bits of value and mask", ["1", "3", "-fe_reg_verify", "30", "15b", "1ff"],
         before=VERIFY_CARD, out=read_line(0x30, 0x5B)),
    # A check of no bit would pass whatever the card holds.
    usage("verify with a mask of no bit", ["1", "3", "-fe_reg_verify", "30", "ff", "100"],
          refusal('mask "100" checks no bit of the byte')),
    usage("verify with a mask of 0", ["1", "3", "-fe_reg_verify", "30", "0", "0"],
          refusal('mask "0" checks no bit of the byte')),
    Case("verify whose read fails", ["1", "3", "-fe_reg_verify", "10000", "1"],
         err=b"Error, velkaro_fe_reg_read failed -22\n", status=1,
         trace=[opened(1, 3), read_trace(1, 3, 0x10000, -22), closed(1, 3)]),
    # A full device is known before the read: nothing is verified.
    Case("verify whose result would be lost reads nothing", ["1", "3", "-fe_reg_verify", "30", "5a"],
         before=VERIFY_CARD, stdout="full", err=lost("No space left on device"), status=1,
         trace=[opened(1, 3), closed(1, 3)]),
    usage("verify without a value", ["1", "3", "-fe_reg_verify", "30"], missing("value", "-fe_reg_verify")),
    usage("verify with mask g", ["1", "3", "-fe_reg_verify", "30", "1", "g"], not_a_number("mask", "g")),
]

# Standard output that cannot take the result: the run has failed, and says
# why on standard error. From the moment anything is lost the card is left
# alone: a write whose echo nobody can see is not made, and no operation
# reads or writes on for a reader that has gone.
def reads_until_lost(args, most, files=None):
    """A run to a full device: it fails, and stops reading the card soon
    after its first buffer of output is lost (at most `most` reads)."""
    def check(runner, work):
        env = runner.env(os.path.join(work, "state"), os.path.join(work, "trace"), {})
        for name, content in (files or {}).items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(content)
        out, err, status = runner.run(args, env, stdout="full", cwd=work)
        problems = []
        if (err, status) != (runner.expected_text(lost("No space left on device")), 1):
            problems.append(f"{err!r}, status {status}")
        with open(os.path.join(work, "trace")) as f:
            lines = f.read().splitlines()
        reads = sum(1 for line in lines if "fe_reg_read" in line)
        if reads > most or lines[-1] != closed(1, 3):
            problems.append(f"{reads} reads, ending {lines[-1:]}")
        return problems
    return check


MANY_DIFFERENCES = b"".join(f"{reg:x} 1\n".encode() for reg in range(4096))

LOST_OUTPUT_CASES = [
    # A device that refuses every write is asked before the first access:
    # a read whose line nobody would see is not made.
    Case("read to a full device reads nothing", ["1", "3", "-fe_reg_read", "20"], stdout="full",
         err=lost("No space left on device"), status=1,
         trace=[opened(1, 3), closed(1, 3)]),
    Case("write with standard output closed is not made", ["1", "3", "-fe_reg_write", "20", "5a"], stdout="closed",
         err=lost("Bad file descriptor"), status=1, trace=[opened(1, 3), closed(1, 3)],
         after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0))]),
    # Without a guard the echo's flush kills the run with SIGPIPE; with the
    # guard alone, the write would be made for nobody.
    Case("write to a pipe whose reader has gone is not made", ["1", "3", "-fe_reg_write", "24", "5a"], stdout="gone",
         # The Windows C library has no error number of its own for a pipe
         # being closed, and calls it an invalid argument.
         err=lost("Broken pipe"), windows_err=lost("Invalid argument"), status=1,
         trace=[opened(1, 3), closed(1, 3)],
         after=[(["1", "3", "-fe_reg_read", "24"], read_line(0x24, 0))]),
    # The card's files never take the place of a closed standard stream, or
    # the lines meant for it would land in the registers.
    # Standard output closed before the run is known before the first
    # access: nothing is read that nobody would see.
    Case("modify with standard output closed reads nothing", ["1", "3", "-fe_reg_modify", "20", "1", "f"],
         stdout="closed", before=[["1", "3", "-fe_reg_write", "20", "5a"]],
         err=lost("Bad file descriptor"), status=1,
         trace=[opened(1, 3), closed(1, 3)],
         after=[(["1", "3", "-fe_reg_dump", "0", "3f"], dump_table(0, 0x3F, card(r20=0x5A)))]),
    Case("a write whose echo is lost is not made, nor fails", ["1", "3", "-fe_reg_write", "20", "5"], stdout="full",
         env={"VELKARO_SIM_WRITE_STATUS": "-5"}, err=lost("No space left on device"), status=1,
         trace=[opened(1, 3), closed(1, 3)]),
    # Standard error still says which channel could not be opened.
    Case("failed open to a full device", ["1", "3", "-fe_reg_read", "20"], stdout="full",
         env={"VELKARO_SIM_FAIL_OPEN": "1"}, err=open_refused() + lost("No space left on device"), status=1,
         trace=["open span=1 chan=3 -> -1"]),
    # A file-size limit makes the output's write fail: the echo is cut, and
    # the write is not made.
    Case("write with output over the file-size limit is not made", ["1", "3", "-fe_reg_write", "8", "a5"], fsize=16,
         before=[["1", "3", "-fe_reg_write", "8", "0"]], out=write_line(8, 0xA5)[:16],
         err=lost("File too large"), status=1, needs=("posix",),
         after=[(["1", "3", "-fe_reg_read", "8"], read_line(8, 0))]),
    Case("usage to a full device stays status 2", ["1", "3"], stdout="full",
         err=missing("operation") + lost("No space left on device"), status=2, trace=[]),
    Case("load to a full device writes nothing", ["1", "3", "-fe_reg_load", "lab.set"], stdout="full",
         files={"lab.set": b"20 1\n21 2\n22 3 0f\n"}, err=lost("No space left on device"), status=1,
         trace=[opened(1, 3), closed(1, 3)],
         after=[(["1", "3", "-fe_reg_dump", "20", "22"], dump_table(0x20, 0x22, card()))]),
    Case("a masked load line to a closed output reads nothing", ["1", "3", "-fe_reg_load", "lab.set"],
         stdout="closed", files={"lab.set": b"22 3 0f\n20 1\n"}, err=lost("Bad file descriptor"), status=1,
         trace=[opened(1, 3), closed(1, 3)]),
    Case("a save stops reading once its output is lost", [],
         check=reads_until_lost(["1", "3", "-fe_reg_save", "0", "ffff"], 1000)),
    Case("a compare stops reading once its output is lost", [],
         check=reads_until_lost(["1", "3", "-fe_reg_compare", "many.set"], 500,
                                files={"many.set": MANY_DIFFERENCES})),
]


def run_together(runner, arg_lists, env):
    """Starts every run at once, waits for all; returns the problems seen."""
    started = [runner.start(args, env) for args in arg_lists]
    problems = []
    for args, run in zip(arg_lists, started):
        out, err, status = runner.finish(run)
        if runner.emulator_failed(out, err, status):
            out, err, status = runner.run(args, env)
        if status != 0 or err:
            problems.append(f"a writer ended {status}: {out!r} {err!r}")
    return problems


def concurrent_writers(runner, work):
    """Many runs at once, each writing its own register of a channel whose
    state does not exist yet: none of the writes may be lost."""
    env = runner.env(os.path.join(work, "state"), None, {})
    count = 24
    problems = run_together(
        runner, [["2", "5", "-fe_reg_write", f"{reg:x}", f"{reg + 0x40:x}"] for reg in range(count)], env)
    for reg in range(count):
        out, err, status = runner.run(["2", "5", "-fe_reg_read", f"{reg:x}"], env)
        if (out, status) != (runner.expected_text(read_line(reg, reg + 0x40)), 0):
            problems.append(f"register {reg:#x} reads {out!r} {err!r} status {status}")
    return problems


def same_register_writers(runner, work):
    """Runs that write one register at the same moment: one value wins, whole."""
    env = runner.env(os.path.join(work, "state"), None, {})
    values = [0x11, 0x22, 0x44, 0x88, 0xF0, 0x0F]
    problems = run_together(runner, [["3", "7", "-fe_reg_write", "abc", f"{v:x}"] for v in values * 3], env)
    out, _, status = runner.run(["3", "7", "-fe_reg_read", "abc"], env)
    if status != 0 or out not in [runner.expected_text(read_line(0xABC, v)) for v in values]:
        problems.append(f"register reads {out!r}, status {status}, not one of the values written")
    return problems


def persistence(runner, work):
    """Writes stay on the card from one run to the next, channel by channel."""
    env = runner.env(os.path.join(work, "state"), None, {})
    writes = [("1", "1", "0", "1"), ("1", "1", "ffff", "fe"), ("8", "31", "0", "2"), ("4", "17", "100", "3")]
    for span, chan, reg, value in writes:
        runner.run([span, chan, "-fe_reg_write", reg, value], env)
    problems = []
    for span, chan, reg, value in writes + [("1", "2", "0", "0"), ("4", "17", "ff", "0")]:
        out, _, status = runner.run([span, chan, "-fe_reg_read", reg], env)
        want = runner.expected_text(read_line(int(reg, 16), int(value, 16)))
        if (out, status) != (want, 0):
            problems.append(f"{span}/{chan} register {reg} reads {out!r}, want {want!r}")
    return problems


def concurrent_first_runs(runner, work):
    """Many first runs at once, each making the same missing state folder
    and its parents: all of them get it."""
    env = runner.env(os.path.join(work, "new", "deep", "folder", "state"), None, {})
    return run_together(runner, [["1", str(chan), "-fe_reg_write", "10", "1"] for chan in range(1, 25)], env)


STATE_CASES = [
    Case("writes persist across runs", [], check=persistence),
    Case("concurrent first runs make the state folder together", [], check=concurrent_first_runs),
    Case("concurrent writers lose nothing", [], check=concurrent_writers),
    Case("concurrent writers of one register", [], check=same_register_writers),
]

def channel_file(work, span=1, chan=3):
    return os.path.join(work, "state", f"span{span}-chan{chan:02d}.fe")


def put_file(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(bytes([0x5A]) * size)


def channel_state_of_size(size):
    return lambda work: put_file(channel_file(work), size)


def channel_state_unchanged(size):
    def verify(work):
        with open(channel_file(work), "rb") as f:
            content = f.read()
        return [] if content == bytes([0x5A]) * size else [f"channel state changed to {len(content)} bytes"]
    return verify


def folder_in_place_of_channel_state(work):
    os.makedirs(channel_file(work))


def file_at(*parts):
    return lambda work: put_file(os.path.join(work, *parts), 10)


def refused_read(name, **kw):
    return Case(name, ["1", "3", "-fe_reg_read", "1f"], err=b"Error, velkaro_fe_reg_read failed -5\n",
                status=1, trace=[opened(1, 3), read_trace(1, 3, 0x1F, -5), closed(1, 3)], **kw)


def refused_write(name, **kw):
    return Case(name, ["1", "3", "-fe_reg_write", "1f", "a5"], out=write_line(0x1F, 0xA5),
                err=b"Error, velkaro_fe_reg_write failed -5\n", status=1,
                trace=[opened(1, 3), write_trace(1, 3, 0x1F, 0xA5, -5), closed(1, 3)], **kw)


def channel_link_to(target, size=None):
    """A symbolic link in the channel file's place, to a file of that size
    filled with 0x5A, or to nothing."""
    def prepare(work):
        if size is not None:
            put_file(os.path.join(work, target), size)
        os.makedirs(os.path.join(work, "state"), exist_ok=True)
        os.symlink(os.path.join(work, target), channel_file(work))
    return prepare


def victim_unchanged(size, name="victim"):
    def verify(work):
        with open(os.path.join(work, name), "rb") as f:
            content = f.read()
        return [] if content == bytes([0x5A]) * size else [f"{name} changed: {len(content)} bytes"]
    return verify


def planted_trace_link(target, link_owner, folder_owner):
    """A link shared/trace.log to work/target, made by link_owner in a
    sticky folder open to all that folder_owner owns. The target, when it
    is "victim", is a file of 19 bytes filled with 0x5A; "trace", an empty
    file (a link is followed only to a file that exists)."""
    def prepare(work):
        if target == "victim":
            put_file(os.path.join(work, target), 19)
        if target == "trace":
            put_file(os.path.join(work, target), 0)
        shared = os.path.join(work, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        os.chown(shared, folder_owner, -1)
        link = os.path.join(shared, "trace.log")
        os.symlink(os.path.join(work, target), link)
        os.lchown(link, link_owner, -1)
    return prepare


def trace_link_swapped_meanwhile(runner, work):
    """In a team folder open to all, the user's own trace link, and another
    user who swaps a link of theirs to a victim file with it as fast as
    they can (renameat2 RENAME_EXCHANGE): a run that examines one link and
    then follows the other appends to the victim."""
    os.chmod(work, 0o755)
    put_file(os.path.join(work, "victim"), 19)
    put_file(os.path.join(work, "trace"), 0)
    shared = os.path.join(work, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o777)
    os.chown(shared, 12345, 12345)  # neither the user nor the other one
    link, theirs = os.path.join(shared, "trace.log"), os.path.join(shared, "theirs")
    os.symlink(os.path.join(work, "trace"), link)
    swapper = (f"import ctypes, os\n"
               f"os.symlink({os.path.join(work, 'victim')!r}, {theirs!r})\n"
               f"rename = ctypes.CDLL(None).renameat2\n"
               f"print(flush=True)\n"
               f"while True: rename(-100, {link!r}.encode(), -100, {theirs!r}.encode(), 2)\n")
    other = subprocess.Popen(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                              "python3", "-c", swapper], stdout=subprocess.PIPE)
    problems = []
    try:
        other.stdout.readline()  # swapping from now on
        env = runner.env(os.path.join(work, "state"), link, {})
        for _ in range(300):
            out, err, status = runner.run(["1", "3", "-fe_reg_read", "1f"], env)
            if (out, status) != (runner.expected_text(read_line(0x1F, 0)), 0):
                problems.append(f"read: {out!r} {err!r} status {status}")
                break
    finally:
        other.kill()
        other.wait()
    # Some trace lines, but not all 900, show that both links were met.
    with open(os.path.join(work, "trace"), "rb") as f:
        lines = f.read().count(b"\n")
    if lines == 0:
        problems.append("the user's own link was never followed")
    if lines >= 900:
        problems.append("the other user's link was never in place: nothing was swapped")
    return problems + victim_unchanged(19)(work)


def own_trace_link_in_unlistable_folder(work):
    """For user 65534: a trace link of theirs in a folder of theirs that may
    be searched but not listed (mode 0311), to a trace file of theirs."""
    os.chmod(work, 0o755)
    put_file(os.path.join(work, "trace"), 0)
    os.makedirs(os.path.join(work, "state"))
    folder = os.path.join(work, "unlisted")
    os.mkdir(folder)
    os.symlink(os.path.join(work, "trace"), os.path.join(folder, "trace.log"))
    for path in ("trace", "state", "unlisted", "unlisted/trace.log"):
        os.lchown(os.path.join(work, path), 65534, 65534)
    os.chmod(folder, 0o311)


def fifo_in_place_of_channel_state(work):
    os.makedirs(os.path.join(work, "state"))
    os.mkfifo(channel_file(work))


def device_in_place_of_channel_state(work):
    os.makedirs(os.path.join(work, "state"))
    os.mknod(channel_file(work), 0o666 | stat.S_IFCHR, os.makedev(1, 3))  # as /dev/null


def first_write_follows_no_planted_link(runner, work):
    """Links planted under every name that a first write could make next to
    the channel file, for the process ids that come next: none is followed."""
    env = runner.env(os.path.join(work, "state"), None, {})
    put_file(os.path.join(work, "victim"), 19)
    os.makedirs(os.path.join(work, "state"))
    with open("/proc/sys/kernel/ns_last_pid") as f:
        last_pid = int(f.read())
    for pid in range(last_pid + 1, last_pid + 400):
        for name in (f"span1-chan07.fe.{pid}.new", f"span1-chan07.fe.{pid}", f"span1-chan07.fe.tmp{pid}"):
            os.symlink(os.path.join(work, "victim"), os.path.join(work, "state", name))
    problems = []
    out, err, status = runner.run(["1", "7", "-fe_reg_write", "30", "c3"], env)
    if (out, err, status) != (runner.expected_text(write_line(0x30, 0xC3)), b"", 0):
        problems.append(f"first write: {out!r} {err!r} status {status}")
    out, err, status = runner.run(["1", "7", "-fe_reg_read", "30"], env)
    if (out, status) != (runner.expected_text(read_line(0x30, 0xC3)), 0):
        problems.append(f"read back: {out!r} {err!r} status {status}")
    return problems + victim_unchanged(19)(work)


def killed_writers(runner, work):
    """First writes of a channel killed at every moment of their run: what
    stays in the state folder is channel files, whole or empty, and the
    channel still takes a write and reads it back."""
    env = runner.env(os.path.join(work, "state"), None, {})
    args = ["1", "9", "-fe_reg_write", "40", "77"]
    started = time.monotonic()
    runner.run(args, env)
    run_time = time.monotonic() - started
    runs = 40 if runner.windows else 300
    state = os.path.join(work, "state")
    problems = []
    for i in range(runs):
        if os.path.exists(channel_file(work, 1, 9)):
            os.remove(channel_file(work, 1, 9))
        proc, out, err = runner.start(args, env)
        time.sleep(run_time * i / runs)
        proc.send_signal(signal.SIGKILL)
        runner.finish((proc, out, err))
    for name in sorted(os.listdir(state)):
        size = os.lstat(os.path.join(state, name)).st_size
        if name != "span1-chan09.fe" or size not in (0, 0x10000):
            problems.append(f"left behind: {name} of {size} bytes")
    out, err, status = runner.run(args, env)
    if status != 0:
        problems.append(f"after the kills a write ends {status}: {out!r} {err!r}")
    out, err, status = runner.run(["1", "9", "-fe_reg_read", "40"], env)
    if (out, status) != (runner.expected_text(read_line(0x40, 0x77)), 0):
        problems.append(f"after the kills the channel reads {out!r} {err!r} status {status}")
    return problems


BAD_STATE_CASES = [
    # On Windows the reason is the system's message for the error, here in
    # wine's words.
    Case("state folder is a file", ["1", "3", "-fe_reg_read", "1f"], prepare=file_at("state"),
         out=OPEN_FAILED, status=1, trace=["open span=1 chan=3 -> -1"],
         err=b"velkaro-sim: cannot open state folder {work}/state: Not a directory\n" + open_refused(),
         windows_err=b"velkaro-sim: cannot make state folder {winwork}\\state: Directory name invalid.\n"
         + open_refused()),
    Case("state folder cannot be made", ["1", "3", "-fe_reg_write", "1f", "1"],
         prepare=file_at("blocker"), env={"VELKARO_SIM_DIR": "{work}/blocker/state"},
         out=OPEN_FAILED, status=1, trace=["open span=1 chan=3 -> -1"],
         err=b"velkaro-sim: cannot open state folder {work}/blocker/state: Not a directory\n" + open_refused(),
         windows_err=b"velkaro-sim: cannot make state folder {winwork}\\blocker\\state: Path not found.\n"
         + open_refused()),
    Case("state folder that cannot be made leaves no parents behind", ["1", "3", "-fe_reg_write", "1f", "1"],
         env={"VELKARO_SIM_DIR": "{work}/new/parents/" + "x" * 300},
         out=OPEN_FAILED, status=1, trace=["open span=1 chan=3 -> -1"],
         err=b"velkaro-sim: cannot make state folder {work}/new/parents/" + b"x" * 300 + b": File name too long\n"
         + open_refused(),
         verify=nothing_at("new"), needs=("posix",)),
    Case("state folder that cannot be opened", ["1", "3", "-fe_reg_read", "1f"],
         prepare=lambda work: os.makedirs(os.path.join(work, "locked", "state"), mode=0o700),
         env={"VELKARO_SIM_DIR": "{work}/locked/state"}, user=65534,
         out=OPEN_FAILED, status=1, trace=None,
         err=b"velkaro-sim: cannot open state folder {work}/locked/state: Permission denied\n" + open_refused(),
         needs=("posix", "root")),
    refused_read("truncated channel state", prepare=channel_state_of_size(100),
                 verify=channel_state_unchanged(100)),
    refused_write("write to truncated channel state", prepare=channel_state_of_size(100),
                  verify=channel_state_unchanged(100)),
    refused_read("channel state too long", prepare=channel_state_of_size(0x10001)),
    refused_write("write to channel state too long", prepare=channel_state_of_size(0x10001),
                  verify=channel_state_unchanged(0x10001)),
    refused_read("unreadable channel state", prepare=folder_in_place_of_channel_state),
    refused_write("write to unreadable channel state", prepare=folder_in_place_of_channel_state),
    read_ok("other channels unaffected by a bad one", ["1", "4", "-fe_reg_read", "1f"], 1, 4, 0x1F,
            prepare=channel_state_of_size(100)),
    refused_read("link in place of channel state", prepare=channel_link_to("victim", 0x10000),
                 verify=victim_unchanged(0x10000), needs=("posix",)),
    refused_write("write to a link in place of channel state", prepare=channel_link_to("victim", 0x10000),
                  verify=victim_unchanged(0x10000), needs=("posix",)),
    refused_read("dangling link in place of channel state", prepare=channel_link_to("nowhere"),
                 needs=("posix",)),
    refused_write("write to a dangling link in place of channel state", prepare=channel_link_to("nowhere"),
                  verify=nothing_at("nowhere"), needs=("posix",)),
    refused_read("FIFO in place of channel state", prepare=fifo_in_place_of_channel_state, needs=("posix",)),
    refused_write("write to a FIFO in place of channel state", prepare=fifo_in_place_of_channel_state,
                  needs=("posix",)),
    refused_read("device in place of channel state", prepare=device_in_place_of_channel_state,
                 needs=("posix", "root")),
    refused_write("write to a device in place of channel state", prepare=device_in_place_of_channel_state,
                  needs=("posix", "root")),
    Case("first write follows no planted link", [], check=first_write_follows_no_planted_link,
         needs=("posix",)),
    Case("killed writers leave only whole or empty channel files", [], check=killed_writers),
    Case("trace FIFO without a reader is skipped", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_TRACE": "{work}/fifo"}, prepare=lambda work: os.mkfifo(os.path.join(work, "fifo")),
         out=read_line(0x1F, 0), needs=("posix",)),
    # Over a file-size limit: a trace line that does not fit is skipped
    # whole, a channel file that cannot grow fails the access, and the run
    # is never ended by the signal.
    Case("trace line over the file-size limit is skipped", ["1", "3", "-fe_reg_write", "20", "a5"], fsize=60,
         before=[["1", "3", "-fe_reg_write", "20", "0"]], out=write_line(0x20, 0xA5),
         trace=[opened(1, 3), closed(1, 3)], needs=("posix",),
         after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0xA5))]),
    Case("register past the file-size limit", ["1", "3", "-fe_reg_write", "8000", "a5"], fsize=1024,
         before=[["1", "3", "-fe_reg_write", "20", "1"]], out=write_line(0x8000, 0xA5),
         err=b"Error, velkaro_fe_reg_write failed -5\n", status=1, needs=("posix",),
         trace=[opened(1, 3), write_trace(1, 3, 0x8000, 0xA5, -5), closed(1, 3)],
         after=[(["1", "3", "-fe_reg_read", "8000"], read_line(0x8000, 0))]),
    Case("first write of a channel over the file-size limit", ["1", "3", "-fe_reg_write", "20", "a5"],
         fsize=1024, out=write_line(0x20, 0xA5), err=b"Error, velkaro_fe_reg_write failed -5\n", status=1,
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0xA5, -5), closed(1, 3)], needs=("posix",),
         after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0))]),
    # A trace path whose last part is a link is followed only when the link
    # is the user's own or its folder's owner's.
    Case("trace link planted by another user is not followed", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_TRACE": "{work}/shared/trace.log"}, out=read_line(0x1F, 0),
         prepare=planted_trace_link("victim", 65534, 0), verify=victim_unchanged(19), needs=("posix", "root")),
    Case("dangling trace link of another user makes no file", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_TRACE": "{work}/shared/trace.log"}, out=read_line(0x1F, 0),
         prepare=planted_trace_link("made-by-link", 65534, 0), verify=nothing_at("made-by-link"),
         needs=("posix", "root")),
    Case("dangling trace link of one's own makes no file either", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_TRACE": "{work}/shared/trace.log"}, out=read_line(0x1F, 0),
         prepare=planted_trace_link("made-by-link", os.getuid(), os.getuid()), verify=nothing_at("made-by-link"),
         needs=("posix",)),
    Case("trace link swapped for another user's meanwhile is not followed", [],
         check=trace_link_swapped_meanwhile, needs=("posix", "root")),
    Case("trace link of one's own is followed", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_TRACE": "{work}/shared/trace.log"}, out=read_line(0x1F, 0),
         prepare=planted_trace_link("trace", os.getuid(), os.getuid()),
         trace=[opened(1, 3), read_trace(1, 3, 0x1F, 0, 0), closed(1, 3)], needs=("posix",)),
    Case("trace link of the folder's owner is followed", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_TRACE": "{work}/shared/trace.log"}, out=read_line(0x1F, 0),
         prepare=planted_trace_link("trace", 65534, 65534),
         trace=[opened(1, 3), read_trace(1, 3, 0x1F, 0, 0), closed(1, 3)], needs=("posix", "root")),
    Case("trace link of one's own in a folder that cannot be listed is followed", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_TRACE": "{work}/unlisted/trace.log"}, out=read_line(0x1F, 0), user=65534,
         prepare=own_trace_link_in_unlistable_folder,
         trace=[opened(1, 3), read_trace(1, 3, 0x1F, 0, 0), closed(1, 3)], needs=("posix", "root")),
    Case("trace to /dev/stderr", ["1", "3", "-fe_reg_read", "1f"], env={"VELKARO_SIM_TRACE": "/dev/stderr"},
         out=read_line(0x1F, 0), needs=("posix",),
         err=("\n".join([opened(1, 3), read_trace(1, 3, 0x1F, 0, 0), closed(1, 3)]) + "\n").encode()),
    Case("trace file that cannot be opened", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_TRACE": "{work}/no/such/folder/trace"}, out=read_line(0x1F, 0)),
    Case("trace path that is a folder", ["1", "3", "-fe_reg_write", "1f", "7"],
         env={"VELKARO_SIM_TRACE": "{work}"}, out=write_line(0x1F, 7),
         after=[(["1", "3", "-fe_reg_read", "1f"], read_line(0x1F, 7))]),
    Case("trace of a failed read to a bad path", ["1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_TRACE": "{work}/no/such/folder/trace", "VELKARO_SIM_READ_STATUS": "-5"},
         err=b"Error, velkaro_fe_reg_read failed -5\n", status=1),
]

GROUPS = {
    "dump": DUMP_CASES,
    "modify": MODIFY_CASES,
    "help": HELP_CASES,
    "lost_output": LOST_OUTPUT_CASES,
    "default_folder": DEFAULT_FOLDER_CASES,
    "usage": USAGE_CASES,
    "read": READ_CASES,
    "write": WRITE_CASES,
    "failure": FAILURE_CASES,
    "state": STATE_CASES,
    "bad_state": BAD_STATE_CASES,
    "save": SAVE_CASES,
    "compare": COMPARE_CASES,
    "load": LOAD_CASES,
    "verify": VERIFY_CASES,
}
