"""A case run once more with --json: every line of standard output is one
object that the schema validates, and the objects say what the case's text
lines say. Both are read down to the same facts (the reads and writes
made, what a compare found, what a watch saw, how a run ended) and
compared; standard error keeps the case's text lines."""

import json
import os
import re

SCHEMA_FILE = os.path.join(os.path.dirname(__file__), "..", "..", "man", "feregtool.schema.json")
_validator = None


def validator():
    """The schema's validator, made at its first use: the cases that run
    without --json need no jsonschema."""
    global _validator
    if _validator is None:
        import jsonschema
        with open(SCHEMA_FILE, encoding="utf-8") as schema_file:
            _validator = jsonschema.Draft202012Validator(json.load(schema_file))
    return _validator

USAGE_LINE = b"Usage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n"
OPEN_FAILED = b"Failed to open file descriptor\n"
HELP_WORDS = ("--help", "-h", "/?")


def runs_as_json(case):
    """Whether the case can run once more with --json: one that drives its
    own runs, whose output goes nowhere it could be read, that merges the
    streams or that asks for the help (text for people in any format) does
    not, nor one that has --json already."""
    if "--json" in case.args:
        return False
    if (case.check is not None or case.stdout is not None or case.merged or case.fsize is not None or
            case.memory is not None):
        return False
    return not any(word in HELP_WORDS for word in case.args[:4])


def expected_err(case, err, status, line_end):
    """Standard error of the run with --json: the case's, with what the text
    puts on standard output for people (the usage line of a refused command
    line, the failed open) on standard error instead, its lines ended as
    the target ends them."""
    if status == 2 and USAGE_LINE in case.out:
        return case.out.replace(b"\n", line_end) + err
    if OPEN_FAILED in case.out:
        # Before each line that says which channel could not be opened,
        # named as that line names its channel in a run over several.
        refused = rb"(?m)^((?:span -?\d+ chan -?\d+: )?)(feregtool: span -?\d+ channel -?\d+ could not be opened)"
        if re.search(refused, err) is None:
            return err + OPEN_FAILED.replace(b"\n", line_end)
        return re.sub(refused, lambda m: m[1] + OPEN_FAILED.replace(b"\n", line_end) + m[1] + m[2], err)
    return err


def hexa(text):
    return int(text, 16)


def field_values(text):
    """FE FIELDS' fields as the JSON gives them: NAME=VALUE (or OLD->NEW,
    the new value), a value's name as a string, a number as an integer (a
    name of the map never reads as a number)."""
    fields = {}
    for word in text.split():
        key, _, value = word.partition("=")
        value = value.split("->")[-1]
        fields[key] = int(value, 16) if re.fullmatch(r"[0-9A-Fa-f]+", value) else value
    return fields


class Facts:
    def __init__(self):
        self.reads = []  # (reg, data, name, fields)
        self.failed_reads = []  # reg
        self.skipped = []  # reg
        self.writes = []  # (reg, value, name, fields)
        self.diffs = []  # (reg, file, card or None, mask, name, fields)
        self.changes = []  # (reg, old, new, at, name, fields)
        self.registers = []  # (reg, data, mask, name, fields)
        self.summaries = []  # ("compare", counts...), ("load", ...), ("watch", ...)
        self.plans = []  # (step, operation, operands)
        self.other = []  # ("open failed",), ("version", ...)
        self.channels = []  # (span, chan) of each channel whose results follow, in a run over several
        self.channel_rows = []  # (reg, each channel's cell, name) of a diff across channels

    def __eq__(self, other):
        return vars(self) == vars(other)


def text_facts(out, decode):
    """The facts that the text lines of standard output say."""
    facts = Facts()
    last = None  # the list and index of the fact that an FE FIELDS line adds to
    across = False  # within a diff's table across channels
    named = None  # a reset set's name and fields for its next line
    for raw in out.decode("utf-8", "replace").replace("\r\n", "\n").split("\n"):
        line = raw
        if line == "" or line.startswith("Usage:") or line.startswith("# feregtool "):
            continue
        m = re.fullmatch(r"FE CHANNEL Span=(-?\d+) Chan=(-?\d+)", line)
        if m:
            facts.channels.append((int(m[1]), int(m[2])))
            continue
        m = re.fullmatch(r"FE CHANNELS Channels=(\d+) Done=(\d+) Failed=(\d+) Unexpected=(\d+)", line)
        if m:
            facts.summaries.append(["channels"] + [int(x) for x in m.groups()])
            across = False
            continue
        m = re.fullmatch(r"FE DIFF First=0x([0-9A-F]+) Last=0x([0-9A-F]+) Channels=(\d+) Differ=(\d+)", line)
        if m:
            facts.summaries.append(["channel_diff", hexa(m[1]), hexa(m[2]), int(m[3]), int(m[4])])
            across = True
            continue
        if across and re.fullmatch(r" +(-?\d+/-?\d+ *)+", line):
            continue
        m = re.fullmatch(r"0x([0-9A-F]+):((?: +(?:[0-9A-F]{2}|XX|--))+)(?: (\S+))?", line) if across else None
        if m:
            facts.channel_rows.append([hexa(m[1]), m[2].split(), m[3]])
            continue
        m = re.fullmatch(r"FE READ Reg=0x([0-9A-F]+) Data=([0-9A-F]+)", line)
        if m:
            facts.reads.append([hexa(m[1]), hexa(m[2]), None, None])
            last = facts.reads[-1]
            continue
        m = re.fullmatch(r"FE WRITE Reg=0x([0-9A-F]+) Data=([0-9A-F]+)", line)
        if m:
            facts.writes.append([hexa(m[1]), hexa(m[2]), None, None])
            last = facts.writes[-1]
            continue
        m = re.fullmatch(r"FE FIELDS Reg=(\S+)(.*)", line)
        if m and last is not None:
            last[-2] = m[1]
            last[-1] = field_values(m[2])
            continue
        m = re.fullmatch(r"FE DIFF Reg=0x([0-9A-F]+) File=([0-9A-F]+) Card=([0-9A-F]+|XX)"
                         r"(?: Mask=([0-9A-F]+))?", line)
        if m:
            card = None if m[3] == "XX" else hexa(m[3])
            facts.diffs.append([hexa(m[1]), hexa(m[2]), card, hexa(m[4] or "FF"), None, None])
            last = facts.diffs[-1]
            continue
        m = re.fullmatch(r"FE CHANGE Reg=0x([0-9A-F]+) Old=([0-9A-F]+) New=([0-9A-F]+) At=(\S+)", line)
        if m:
            facts.changes.append([hexa(m[1]), hexa(m[2]), hexa(m[3]), m[4], None, None])
            last = facts.changes[-1]
            continue
        m = re.fullmatch(r"FE COMPARE Registers=(\d+) Differ=(\d+) Unread=(\d+)(?: Skipped=(\d+))?", line)
        if m:
            facts.summaries.append(["compare", int(m[1]), int(m[2]), int(m[3]),
                                    None if m[4] is None else int(m[4])])
            continue
        m = re.fullmatch(r"FE LOAD Registers=(\d+) Written=(\d+) Skipped=(\d+)", line)
        if m:
            facts.summaries.append(["load", int(m[1]), int(m[2]), int(m[3])])
            continue
        m = re.fullmatch(r"FE WATCH Registers=(\d+) Sweeps=(\d+) Changes=(\d+)", line)
        if m:
            facts.summaries.append(["watch", int(m[1]), int(m[2]), int(m[3])])
            continue
        m = re.fullmatch(r"FE BACKUP File=(.*) Registers=(\d+)", line)
        if m:
            facts.summaries.append(["backup", unescaped(m[1]), int(m[2])])
            continue
        m = re.fullmatch(r"FE PLAN Backup File=(.*) Registers=(\d+)", line)
        if m:
            facts.summaries.append(["planned backup", unescaped(m[1]), int(m[2])])
            continue
        m = re.fullmatch(r"FE PLAN Step=(\d+) (\S+)(.*?)(?: Line=(\d+))?", line)
        if m:
            facts.plans.append([int(m[1]), m[2], plan_operands(m[3]), None if m[4] is None else int(m[4])])
            continue
        if line + "\n" == OPEN_FAILED.decode():
            facts.other.append(["open failed"])
            continue
        m = re.fullmatch(r"\S+ (\d+\.\d+\.\d+)", line)
        if m:
            facts.other.append(["version", m[1]])
            continue
        if line.startswith("card library: "):
            facts.other.append(["card library", line[len("card library: "):]])
            continue
        # The dump's table: its heading, and rows of cells.
        if re.fullmatch(r" +(  [0-9A-F]){16}", line):
            continue
        m = re.fullmatch(r"0x([0-9A-F]+):(.*)", line)
        if m:
            row = hexa(m[1])
            cells = m[2]
            for at in range(0, len(cells), 3):
                cell = cells[at + 1:at + 3]
                reg = row + at // 3
                if cell == "XX":
                    facts.failed_reads.append(reg)
                elif cell == "--":
                    facts.skipped.append(reg)
                elif cell.strip():
                    facts.reads.append([reg, hexa(cell), None, None])
            last = None
            continue
        # The reset set: a comment line names and decodes the line after it;
        # a register left out has a comment line alone, and no object.
        if decode and re.fullmatch(r"# 0x[0-9A-F]+ \S+ not (read|compared): .*", line):
            continue
        m = re.fullmatch(r"# (\S+)(.*)", line) if decode else None
        if m:
            named = (m[1], field_values(m[2]))
            continue
        # A register set: save's lines, or --decode's.
        m = re.fullmatch(r"0x([0-9A-F]+) 0x([0-9A-F]+)(?: 0x([0-9A-F]+))?(?: # (\S+)(.*))?", line)
        if m:
            reg, data = hexa(m[1]), hexa(m[2])
            fields = field_values(m[5]) if m[4] else None
            if decode and m[4] is None and named is not None:
                (name, fields), named = named, None
                facts.registers.append([reg, data, None if m[3] is None else hexa(m[3]), name, fields])
            elif decode:
                facts.registers.append([reg, data, None if m[3] is None else hexa(m[3]), m[4], fields])
            else:
                facts.reads.append([reg, data, m[4], fields])
            last = None
            continue
        m = re.fullmatch(r"# 0x([0-9A-F]+) \S+ not read: rclr", line)
        if m:
            facts.skipped.append(hexa(m[1]))
            continue
        m = re.fullmatch(r"# 0x([0-9A-F]+) read failed -?\d+", line)
        if m:
            facts.failed_reads.append(hexa(m[1]))
            continue
        raise ValueError(f"a text line that no fact is read from: {line!r}")
    return facts


def unescaped(name):
    """A name as the text shows it, a control character's bytes as \\xHH,
    as it is: as JSON gives it."""
    raw = re.sub(rb"\\x([0-9A-F]{2})", lambda m: bytes([int(m[1], 16)]), name.encode())
    return raw.decode("utf-8", "replace")


def plan_operands(text):
    operands = {}
    for word in text.split():
        key, _, value = word.partition("=")
        key = key.lower()
        if value.endswith("ms") and key in ("timeout", "duration", "interval"):
            operands[key + "_ms"] = int(value[:-2])
        elif key in ("file",):
            operands[key] = unescaped(value)
        elif key == "registers":
            operands[key] = int(value)
        else:
            operands[key] = int(value.removeprefix("0x"), 16)
    return operands


def json_facts(objects, text):
    """The same facts from the objects; text gives what the text shows of
    each (a name only where FE FIELDS named one, its fields as the line had
    them), so that the two are alike where they say the same thing."""
    facts = Facts()
    for o in objects:
        kind = o["type"]
        reg = o.get("reg")
        if kind == "read":
            if "data" in o:
                facts.reads.append([reg, o["data"], o.get("name"), o.get("fields")])
            elif "error" in o:
                facts.failed_reads.append(reg)
            else:
                facts.skipped.append(reg)
        elif kind == "write":
            facts.writes.append([reg, o["value"], o.get("name"), o.get("fields")])
        elif kind == "diff" and "channels" in o:
            cells = ["%02X" % c["data"] if "data" in c else "XX" if "error" in c else "--" for c in o["channels"]]
            facts.channel_rows.append([reg, cells, o.get("name")])
        elif kind == "channel_diff":
            facts.summaries.append(["channel_diff", o["first"], o["last"], o["channels"], o["differ"]])
        elif kind == "channels":
            facts.summaries.append(["channels", o["channels"], o["done"], o["failed"], o["unexpected"]])
        elif kind == "diff":
            facts.diffs.append([reg, o["file"], o.get("card"), o["mask"], o.get("name"), o.get("fields")])
        elif kind == "change":
            facts.changes.append([reg, o["old"], o["new"], f"{o['at']:.3f}", o.get("name"), o.get("fields")])
        elif kind == "register":
            # The text gives a reset value after the fields, as reset=XX.
            fields = o.get("fields")
            if "reset" in o:
                fields = dict(fields or {}, reset=o["reset"])
            facts.registers.append([reg, o["data"], o.get("mask"), o.get("name"), fields])
        elif kind == "compare":
            facts.summaries.append(["compare", o["registers"], o["differ"], o["unread"], o["skipped"]])
        elif kind == "load":
            facts.summaries.append(["load", o["registers"], o["written"], o["skipped"]])
        elif kind == "watch":
            facts.summaries.append(["watch", o["registers"], o["sweeps"], o["changes"]])
        elif kind == "backup":
            facts.summaries.append(["backup", o["file"], o["registers"]])
        elif kind == "plan" and o["operation"] == "backup":
            facts.summaries.append(["planned backup", o["file"], o["registers"]])
        elif kind == "plan":
            operands = {k: v for k, v in o.items()
                        if k not in ("type", "span", "chan", "step", "operation", "line", "name")}
            facts.plans.append([o["step"], o["operation"], operands, o.get("line")])
        elif kind == "error":
            facts.other.append(["open failed"])
        elif kind == "version":
            facts.other.append(["version", o["version"]])
            if "card_library" in o:
                facts.other.append(["card library", o["card_library"]])
    # The channels whose results follow one another, as each object names
    # its own; where no object but a failed open's names one, the run had
    # one channel, which the text does not name either.
    if any("span" in o and o["type"] != "error" for o in objects) or any(o["type"] == "channels" for o in objects):
        for o in objects:
            at = (o.get("span"), o.get("chan"))
            if "span" in o and o["type"] not in ("diff", "channels", "channel_diff") and (
                    not facts.channels or facts.channels[-1] != at):
                facts.channels.append(at)
    # What the text does not show is not compared: a name and fields where no
    # FE FIELDS line stood, the fields a line left out, a load's counts
    # without a map, a compare's skipped without one.
    for ours, theirs in ((facts.reads, text.reads), (facts.writes, text.writes),
                         (facts.diffs, text.diffs), (facts.changes, text.changes),
                         (facts.registers, text.registers)):
        for got, want in zip(ours, theirs):
            if want[-1] == {} and got[-1] is None:
                got[-1] = {}
            if want[-2] is None:
                got[-2] = None
                got[-1] = None
            elif got[-1] is not None and want[-1] is not None:
                got[-1] = {k: v for k, v in got[-1].items() if k in want[-1]}
    text_kinds = [s[0] for s in text.summaries]
    kept = []
    for s in facts.summaries:
        if s[0] == "load" and "load" not in text_kinds:
            continue
        if s[0] == "compare":
            for t in text.summaries:
                if t[0] == "compare" and t[4] is None:
                    s[4] = None
        kept.append(s)
    facts.summaries = kept
    return facts


def stderr_facts(err):
    """What standard error says that the objects say too."""
    text = err.decode("utf-8", "replace")
    verify = [tuple(int(x, 16) for x in m) for m in
              re.findall(r"Error, verify Reg=0x([0-9A-F]+) Data=([0-9A-F]+) Expected=([0-9A-F]+) Mask=([0-9A-F]+)", text)]
    wait = [tuple(int(x, 16) for x in m) for m in
            re.findall(r"Error, wait Reg=0x([0-9A-F]+) Data=([0-9A-F]+) Expected=([0-9A-F]+) Mask=([0-9A-F]+)", text)]
    stopped = [tuple(int(x) for x in m) for m in
               re.findall(r"Error, run stopped at .*:(\d+), (\d+) of (\d+) steps done", text)]
    read_failed = [int(x) for x in re.findall(r"velkaro_fe_reg_read failed (-?\d+)", text)]
    write_failed = [int(x) for x in re.findall(r"velkaro_fe_reg_write failed (-?\d+)", text)]
    return verify, wait, stopped, read_failed, write_failed


def text_problems(o, line):
    """What the schema cannot check, as it sees numbers and not how they
    were printed: a change's at has exactly three decimals."""
    if o.get("type") != "change":
        return []
    m = re.search(r'"new":\d+,"at":([^,}]*)', line)
    if m is None or re.fullmatch(r"\d+\.\d{3}", m[1]) is None:
        return [f"--json object {line}: at is not printed with three decimals"]
    return []


def check(case, want_out, want_err, status, out, err, got_status, line_end=b"\n"):
    """The problems of a run with --json against the case's text (want_out
    with LF line ends; the streams as the target writes them)."""
    problems = []
    if got_status != status:
        problems.append(f"--json exit status {got_status}, not {status}")
    objects = []
    for line in out.decode("utf-8", "strict").splitlines():
        try:
            o = json.loads(line)
        except ValueError:
            problems.append(f"--json printed a line that is not JSON: {line!r}")
            continue
        for error in validator().iter_errors(o):
            problems.append(f"--json object {line} does not validate: {error.message}")
        problems += text_problems(o, line)
        objects.append(o)
    if problems:
        return problems
    want_err = expected_err(case, want_err, status, line_end)
    if err != want_err:
        problems.append(f"--json stderr:\n    got  {err!r}\n    want {want_err!r}")
    text = text_facts(want_out, "--decode" in case.args or "--reset-set" in case.args)
    got = json_facts(objects, text)
    # A single read that failed is in the text only as standard error's
    # line, which names no register: as many read objects with an error
    # beyond the table's and the set's as standard error has such lines.
    single = len(got.failed_reads) - len(text.failed_reads)
    if 0 < single <= len(stderr_facts(err)[3]):
        shown = list(text.failed_reads)
        got.failed_reads = [reg for reg in got.failed_reads if reg in shown and not shown.remove(reg)]
    for name in vars(text):
        if getattr(got, name) != getattr(text, name):
            problems.append(f"--json {name}:\n    got  {getattr(got, name)!r}\n    want {getattr(text, name)!r}")
    problems += check_failures(objects, err, status)
    return problems


def check_failures(objects, err, status):
    """A failure is in an object that says so, as standard error says it."""
    problems = []
    verify, wait, stopped, read_failed, write_failed = stderr_facts(err)
    kinds = [o["type"] for o in objects]
    for o in objects:
        if o["type"] in ("verify", "wait"):
            match = ((o["data"] ^ o["expected"]) & o["mask"]) == 0
            if match != o["match"]:
                problems.append(f"--json {o} says match {o['match']} of bits that do{'' if match else ' not'} match")
    mismatched = [(o["reg"], o["data"], o["expected"], o["mask"]) for o in objects
                  if o["type"] == "verify" and not o["match"]]
    if mismatched != verify:
        problems.append(f"--json verify mismatches {mismatched}, standard error {verify}")
    mismatched = [(o["reg"], o["data"], o["expected"], o["mask"]) for o in objects
                  if o["type"] == "wait" and not o["match"]]
    if mismatched != wait:
        problems.append(f"--json wait mismatches {mismatched}, standard error {wait}")
    got_stopped = [(o["line"], o["done"], o["steps"]) for o in objects if o["type"] == "stopped"]
    if got_stopped != stopped:
        problems.append(f"--json stopped {got_stopped}, standard error {stopped}")
    statuses = {o["error"] for o in objects if o["type"] in ("read", "diff") and "error" in o}
    if not statuses <= set(read_failed) and read_failed:
        problems.append(f"--json read errors {statuses}, standard error {read_failed}")
    writes = [o["error"] for o in objects if o["type"] == "write" and "error" in o]
    if writes != write_failed:
        problems.append(f"--json write errors {writes}, standard error {write_failed}")
    if (status == 2) != ("refused" in kinds):
        problems.append(f"--json refused object {'missing' if status == 2 else 'where nothing was refused'}")
    return problems
