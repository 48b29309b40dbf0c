"""Files as a sequence names them, and names as the tool shows them: a set
that is standard input by another name, refused; a set refused with the
line of the sequence that names it; a compare's fields under a line's
mask; control characters of names, C1 among them, escaped."""

import os
import re
import shlex
import subprocess

from cases import VERSION, Case, closed, opened, read_trace, refusal, trace_lines
from map_cases import FE_MAP, MAP, fields
from sequence_cases import seq

STANDARD_INPUT = 'file "{}" is standard input, which no step of a sequence reads'
SEQUENCE_ITSELF = 'file "{}" is the sequence itself, which no step reads'
TERMINAL = 'file "{}" is a terminal, which no step of a sequence reads'
EDITED = "; if the set was edited on purpose, delete its first line"


def at_line(line, why, file="run.seq"):
    return f"feregtool: {file}:{line}: {why}\n".encode()


def not_read(name, text, why, line=1, **kw):
    """A sequence refused before the card: its line, nothing on standard
    output, status 2, no library call."""
    return seq(name, text, err=at_line(line, why), status=2, trace=[], **kw)


# A sequence of more than one block (8 KiB) whose first step names
# standard input: what follows the first block is a set that would load.
PAST_A_BLOCK = b"-fe_reg_load /dev/stdin\n"
PAST_A_BLOCK += b"# padding\n" * ((8192 - len(PAST_A_BLOCK)) // 10)
PAST_A_BLOCK += b"#" * (8192 - len(PAST_A_BLOCK) - 1) + b"\n" + b"20 5a\n"

def link_to(target, name):
    def prepare(work):
        os.symlink(target, os.path.join(work, name))
    return prepare


def the_sequence_by_its_fd_name(runner, work):
    """A sequence read from a process substitution, whose first step names
    the sequence's own /dev/fd name: refused at its line, nothing written."""
    text = b"-fe_reg_load /dev/fd/63\n" + PAST_A_BLOCK[len(b"-fe_reg_load /dev/stdin\n"):]
    with open(os.path.join(work, "t.seq"), "wb") as f:
        f.write(text)
    trace = os.path.join(work, "trace")
    env = runner.env(os.path.join(work, "state"), trace, {})
    command = " ".join(shlex.quote(part) for part in runner.command) + " 1 3 -fe_reg_run <(cat t.seq)"
    done = subprocess.run(["bash", "-c", command], cwd=work, env=env, capture_output=True, timeout=60)
    err = runner.as_written(done.stderr)
    problems = []
    # bash names a process substitution /dev/fd/63 unless that is taken.
    name = re.search(rb'^feregtool: (/dev/fd/\d+):1: ', err)
    want = at_line(1, SEQUENCE_ITSELF.format("/dev/fd/63"), "/dev/fd/63")
    if (done.stdout, err, done.returncode) != (b"", want, 2) or name is None:
        problems.append(f"run: {done.stdout!r} {err!r} status {done.returncode}")
    if trace_lines(trace):
        problems.append(f"the card was called: {trace_lines(trace)}")
    return problems


def a_fifo_that_is_standard_input(runner, work):
    """-fe_reg_run - from a FIFO whose writer has finished, a step naming
    the FIFO: refused before any open of it, so nothing waits."""
    fifo = os.path.join(work, "in.fifo")
    os.mkfifo(fifo)
    writer = subprocess.Popen(["sh", "-c", "printf -- '-fe_reg_load in.fifo\\n' > in.fifo"], cwd=work)
    trace = os.path.join(work, "trace")
    env = runner.env(os.path.join(work, "state"), trace, {})
    with open(fifo, "rb") as source:
        writer.wait(timeout=30)
        done = subprocess.run(runner.command + ["1", "3", "-fe_reg_run", "-"], stdin=source, cwd=work, env=env,
                              capture_output=True, timeout=60)
    want = at_line(1, STANDARD_INPUT.format("in.fifo"), "-")
    if (done.stdout, runner.as_written(done.stderr), done.returncode) != (b"", want, 2) or trace_lines(trace):
        return [f"run: {done.stdout!r} {done.stderr!r} status {done.returncode}, trace {trace_lines(trace)}"]
    return []


def a_terminal_as_a_set(runner, work):
    master, slave = os.openpty()
    try:
        name = os.ttyname(slave)
        with open(os.path.join(work, "run.seq"), "wb") as f:
            f.write(f"-fe_reg_load {name}\n".encode())
        trace = os.path.join(work, "trace")
        env = runner.env(os.path.join(work, "state"), trace, {})
        out, err, status = runner.run(["1", "3", "-fe_reg_run", "run.seq"], env, cwd=work)
    finally:
        os.close(master)
        os.close(slave)
    if (out, err, status) != (b"", at_line(1, TERMINAL.format(name)), 2) or trace_lines(trace):
        return [f"run: {out!r} {err!r} status {status}, trace {trace_lines(trace)}"]
    return []


# Standard input, by any name, is the sequence's own or another
# program's: no step of a sequence reads it.
STANDARD_INPUT_CASES = [
    # Standard input closed at the start stays closed, though the map was
    # given its descriptor: - is not the map read again.
    Case("- with standard input closed and a map, as a set", MAP + ["1", "3", "-fe_reg_load", "-"],
         files={"fe.map": FE_MAP}, stdin_from="closed", err=b"feregtool: -: Bad file descriptor\n", status=2,
         trace=[], needs=("posix",)),
    Case("- with standard input closed and a map, as a sequence", MAP + ["1", "3", "-fe_reg_run", "-"],
         files={"fe.map": FE_MAP}, stdin_from="closed", err=b"feregtool: -: Bad file descriptor\n", status=2,
         trace=[], needs=("posix",)),
    not_read("/dev/stdin, standard input a file", b"-fe_reg_write 21 1\n-fe_reg_load /dev/stdin\n",
             STANDARD_INPUT.format("/dev/stdin"), 2, stdin=b"20 5a\n", needs=("posix",)),
    not_read("/proc/self/fd/0, standard input a pipe", b"-fe_reg_compare /proc/self/fd/0\n",
             STANDARD_INPUT.format("/proc/self/fd/0"), stdin=b"20 5a\n", stdin_from="pipe", needs=("posix",)),
    not_read("the file that standard input was redirected from", b"-fe_reg_read 20\n-fe_reg_compare ./lab.set\n",
             STANDARD_INPUT.format("./lab.set"), 2, files={"lab.set": b"20 5a\n"}, stdin_from="lab.set"),
    # Not read, so not waited on.
    not_read("/dev/stdin, standard input a terminal", b"-fe_reg_compare /dev/stdin\n",
             STANDARD_INPUT.format("/dev/stdin"), stdin_from="terminal", needs=("posix",)),
    # /dev/null is the file that standard input is, here: one file by two
    # names, and refused as such.
    not_read("/dev/null while standard input is /dev/null", b"-fe_reg_compare /dev/null\n",
             STANDARD_INPUT.format("/dev/null"), needs=("posix",)),
    # The sequence itself from a pipe: its step would read its own tail.
    Case("the tail of a sequence on standard input, named /dev/stdin", ["1", "3", "-fe_reg_run", "-"],
         stdin=PAST_A_BLOCK, stdin_from="pipe", err=at_line(1, STANDARD_INPUT.format("/dev/stdin"), "-"),
         status=2, trace=[], needs=("posix",)),
    # With no standard input at all, /dev/stdin names whatever the run
    # opened first in its place: here the sequence, which no step reads.
    not_read("/dev/stdin, standard input closed", b"-fe_reg_compare /dev/stdin\n",
             SEQUENCE_ITSELF.format("/dev/stdin"), stdin_from="closed", needs=("posix",)),
    # The sequence by another of its names (a process substitution's
    # /dev/fd/N, a FIFO, a link): a step would read the sequence's tail,
    # past what the reader took, as its set.
    Case("the sequence itself from a pipe, by its /dev/fd name", [], check=the_sequence_by_its_fd_name,
         needs=("posix",)),
    not_read("the sequence itself, by a link to it", b"-fe_reg_load ./again.seq\n20 5a\n",
             SEQUENCE_ITSELF.format("./again.seq"), prepare=link_to("run.seq", "again.seq"), needs=("posix",)),
    # A FIFO that is standard input, whose writer has finished: a second
    # open of it would wait for ever; it is known before it is opened.
    Case("a FIFO that is standard input, its writer gone", [], check=a_fifo_that_is_standard_input,
         needs=("posix",)),
    # A terminal as a set reads what is typed at it, which a sequence's
    # step must not wait for: refused, once open (a pseudo-terminal here).
    Case("a terminal", [], check=a_terminal_as_a_set, needs=("posix",)),
    # A set that standard input is not is read as ever.
    seq("a set beside standard input", b"-fe_reg_compare lab.set\n", stdin_from="other.set",
        files={"lab.set": b"20 0\n", "other.set": b"20 5a\n"}, out=b"\nFE COMPARE Registers=1 Differ=0 Unread=0\n",
        trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0), closed(1, 3)]),
]

# A save of 0x20-0x21, cut before its last line's end.
SAVED = f"# feregtool {VERSION} span 1 chan 3 registers 0x0020-0x0021\n0x0020 0x00\n0x0021 0x00".encode()

# What is refused of a set that a sequence names, refused after the line
# of the sequence that names it: a step's line, then the set's own place.
NAMED_SET_CASES = [
    not_read("a set that cannot be opened", b"-fe_reg_read 20\n-fe_reg_load nowhere.set\n",
             "nowhere.set: No such file or directory", 2),
    not_read("a line of the set in error", b"# bring-up\n-fe_reg_load base.set\n",
             "base.set:4: the byte is above 0xFF", 2, files={"base.set": b"20 1\n21 2\n\n22 100\n"}),
    not_read("a set that holds no register", b"-fe_reg_compare empty.set\n", "empty.set: the set holds no register",
             files={"empty.set": b"# nothing yet\n"}),
    not_read("a saved set cut short", b"-fe_reg_write 20 0\n-fe_reg_write 21 0\n-fe_reg_compare saved.set\n",
             "saved.set:3: the set ends inside a line, cut short; its header names 0x0020-0x0021" + EDITED, 3,
             files={"saved.set": SAVED}),
    not_read("a read-only register that the set loads", b"-fe_reg_load lab.set\n",
             "lab.set:2: ERROR_COUNT (0x0031) is read-only in fe.map", options=MAP,
             files={"fe.map": FE_MAP, "lab.set": b"20 1\n31 0\n"}),
    not_read("a set of which the map leaves no bit to compare", b"-fe_reg_read 20\n-fe_reg_compare lab.set\n",
             "lab.set: the set compares no bit", 2, options=MAP,
             files={"fe.map": FE_MAP, "lab.set": b"1f 80\n50 80 80\n"}),
    # A step's own words are refused with the step's line alone, as ever.
    not_read("a read-only register that the step writes", b"-fe_reg_write error_count 0\n",
             "ERROR_COUNT (0x0031) is read-only in fe.map", options=MAP, files={"fe.map": FE_MAP}),
    # The command line's sets keep their own messages.
    Case("a set on the command line in error", ["1", "3", "-fe_reg_load", "base.set"],
         files={"base.set": b"20 1\n21 100\n"}, err=b"feregtool: base.set:2: the byte is above 0xFF\n",
         status=2, trace=[]),
]

# EQ_CTRL (0x20): LOOP[4], EQ[1:0]; the card holds 01, LOOP 0 and EQ medium.
EQ_MEDIUM = [["1", "3", "-fe_reg_write", "20", "1"]]


def diff(file, card, mask):
    return f"\nFE DIFF Reg=0x0020 File={file:02X} Card={card:02X} Mask={mask:02X}\n".encode()


def compared(skipped=0):
    return f"FE COMPARE Registers=1 Differ=1 Unread=0 Skipped={skipped}\n".encode()


def compare(name, line, out, json=False):
    """A compare with the map of the one line, on EQ_MEDIUM's card."""
    return Case(name, (["--json"] if json else []) + MAP + ["1", "3", "-fe_reg_compare", "lab.set"],
                files={"fe.map": FE_MAP, "lab.set": line}, before=EQ_MEDIUM, out=out, status=3,
                trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 1), closed(1, 3)])


def objects(*lines):
    return "".join(line + "\n" for line in lines).encode()


# A compare decodes only the fields that the bits it compares cover whole:
# of another, the line gives no value.
FIELD_CASES = [
    compare("a field under the mask, another half under it", b"20 12 11\n",
            diff(0x12, 0x01, 0x11) + fields("EQ_CTRL LOOP=1->0") + compared()),
    compare("only a field half under the mask differs", b"20 02 01\n", diff(0x02, 0x01, 0x01) + compared()),
    compare("every field under the mask", b"20 12 13\n",
            diff(0x12, 0x01, 0x13) + fields("EQ_CTRL LOOP=1->0 EQ=long->medium") + compared()),
    compare("the object's fields, a field half under the mask", b"20 12 11\n",
            objects('{"type":"diff","reg":32,"file":18,"card":1,"mask":17,"name":"EQ_CTRL","fields":{"LOOP":0}}',
                    '{"type":"compare","registers":1,"differ":1,"unread":0,"skipped":0}'), json=True),
    compare("the object's fields, none whole under the mask", b"20 02 01\n",
            objects('{"type":"diff","reg":32,"file":2,"card":1,"mask":1,"name":"EQ_CTRL"}',
                    '{"type":"compare","registers":1,"differ":1,"unread":0,"skipped":0}'), json=True),
    # PORT_CTRL (0x50): ENABLE[0], ACTIVITY[7] volatile, which no compare
    # compares: a line of every bit leaves it out too.
    Case("the object's fields, a volatile field left out", ["--json"] + MAP + ["1", "3", "-fe_reg_compare", "lab.set"],
         files={"fe.map": FE_MAP, "lab.set": b"50 81\n"}, status=3,
         out=objects('{"type":"diff","reg":80,"file":129,"card":0,"mask":255,"name":"PORT_CTRL","fields":{"ENABLE":0}}',
                     '{"type":"compare","registers":1,"differ":1,"unread":0,"skipped":0}'),
         trace=[opened(1, 3), read_trace(1, 3, 0x50, 0, 0), closed(1, 3)]),
]

UTF8 = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
NEL = "\u0085"  # NEXT LINE, a C1 control: C2 85 in UTF-8
LONG_NAME = "f" * 200 + "/" + "g" * 54 + NEL + ".set"

# A name's control characters, C1 as C0, shown as \xHH in text and as
# \u00XX in JSON, wherever a name is shown.
C1_CASES = [
    Case("a C1 control in a set's name", ["1", "3", "-fe_reg_compare", f"lab{NEL}.set"], env=UTF8,
         err=b"feregtool: lab\\xC2\\x85.set: No such file or directory\n", status=2, trace=[]),
    Case("a C1 control in a sequence's name, and in its set's", ["1", "3", "-fe_reg_run", f"run{NEL}.seq"], env=UTF8,
         files={f"run{NEL}.seq": f"-fe_reg_load lab{NEL}.set\n".encode()},
         err=b"feregtool: run\\xC2\\x85.seq:1: lab\\xC2\\x85.set: No such file or directory\n", status=2, trace=[]),
    Case("a C1 control in a planned set's name", ["--dry-run", "1", "3", "-fe_reg_load", f"lab{NEL}.set"], env=UTF8,
         files={f"lab{NEL}.set": b"20 1\n"}, out=b"FE PLAN Step=1 -fe_reg_load File=lab\\xC2\\x85.set Registers=1\n",
         trace=[]),
    Case("a C1 control in a planned set's name, in JSON",
         ["--json", "--dry-run", "1", "3", "-fe_reg_load", f"lab{NEL}.set"], env=UTF8,
         files={f"lab{NEL}.set": b"20 1\n"},
         out=b'{"type":"plan","step":1,"operation":"-fe_reg_load","file":"lab\\u0085.set","registers":1}\n',
         trace=[]),
    # A long name is shown in pieces of 256 bytes, which end between
    # characters: here C2 is its 256th byte, and 85 its 257th.
    Case("a C1 control across the first 256 bytes of a name", ["--dry-run", "1", "3", "-fe_reg_load", LONG_NAME],
         env=UTF8, prepare=lambda work: os.makedirs(os.path.join(work, "f" * 200)), files={LONG_NAME: b"20 1\n"},
         out=b"FE PLAN Step=1 -fe_reg_load File=" + LONG_NAME[:-5].encode() + b"\\xC2\\x85.set Registers=1\n",
         trace=[], needs=("posix",)),
    # A word quoted in a refusal shows it as a name does.
    Case("a C1 control in a word refused", ["1", "3", "-fe_reg_read", f"1f{NEL}"], env=UTF8,
         out=b"\nUsage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n",
         err=refusal('register "1f\\xC2\\x85" is not a hexadecimal number'), status=2, trace=[]),
]

# Storage grows with what is read: when the system gives no more, the run
# ends in one line, status 1, before the card. Each step of a sequence
# keeps its own set: a hundred compares of a set of 65,536 lines ask for
# some 80 MB, under a limit of 64 MiB.
def big_set_compared(work):
    with open(os.path.join(work, "big.set"), "wb") as f:
        f.write(b"".join(b"%X 0\n" % r for r in range(0x10000)))
    with open(os.path.join(work, "run.seq"), "wb") as f:
        f.write(b"-fe_reg_compare big.set\n" * 100)


# A map's storage is not sized by its file alone: a sparse file of 1 GiB
# whose first line holds a NUL byte is refused at that line, having taken
# no more than a map can hold.
def sparse_map(work):
    with open(os.path.join(work, "huge.map"), "wb") as f:
        f.truncate(1 << 30)


MEMORY_CASES = [
    Case("a sequence whose sets need more memory than the run may have", ["1", "3", "-fe_reg_run", "run.seq"],
         prepare=big_set_compared, memory=64 << 20, err=b"feregtool: out of memory\n", status=1, trace=[]),
    Case("a sparse map of 1 GiB, refused at its first line", ["--map", "huge.map", "1", "3", "-fe_reg_read", "1f"],
         prepare=sparse_map, memory=256 << 20, err=b"feregtool: huge.map:1: the line holds a NUL byte\n", status=2,
         trace=[]),
]

GROUPS = {"files": STANDARD_INPUT_CASES + NAMED_SET_CASES + FIELD_CASES + C1_CASES + MEMORY_CASES}
