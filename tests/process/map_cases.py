"""Register maps: names on the command line, and results that name the
register and decode its fields. The map is the example map of the tree."""

import os

from cases import (Case, VERSION, closed, dump_table, card, ignored, missing, opened, read_line, read_trace,
                   refusal, saved_set, set_refused, usage, wider, write_line, write_trace)

with open(os.path.join(os.path.dirname(__file__), "..", "..", "examples", "fe.map"), "rb") as f:
    FE_MAP = f.read()

MAP = ["--map", "fe.map"]


def on_map(name, args, **kw):
    """A case run with the example map laid beside it as fe.map."""
    files = {"fe.map": FE_MAP}
    files.update(kw.pop("files", {}))
    return Case(name, MAP + args, files=files, **kw)


def fields(line):
    return f"FE FIELDS Reg={line}\n".encode()


def map_refused(name, args, why, line=None, map_text=None, file="fe.map"):
    """A map refused: its first error, nothing on standard output, status
    2, no library call."""
    where = file if line is None else f"{file}:{line}"
    files = {} if map_text is None else {file: map_text}
    return Case(name, ["--map", file] + args, files=files, err=f"feregtool: {where}: {why}\n".encode(), status=2,
                trace=[])


def not_named(what, word, why="is neither a hexadecimal number nor a register of fe.map"):
    return refusal(f'{what} "{word}" {why}')


def help_after_map(runner, work):
    with open(os.path.join(work, "fe.map"), "wb") as f:
        f.write(FE_MAP)
    env = runner.env(os.path.join(work, "state"), None, {})
    plain = runner.run(["--help"], env, cwd=work)
    mapped = runner.run(MAP + ["--help"], env, cwd=work)
    if plain != mapped or plain[2] != 0 or b"--map" not in plain[0]:
        return [f"help after a map: {mapped!r}, without one: {plain[0][:60]!r}"]
    return []


def decoded_set_loads_back(runner, work):
    with open(os.path.join(work, "fe.map"), "wb") as f:
        f.write(FE_MAP)
    env = runner.env(os.path.join(work, "state"), None, {})
    out, err, status = runner.run(MAP + ["--decode", "-"], env, cwd=work, stdin=b"20 02 03\n")
    if status != 0:
        return [f"decode: {out!r} {err!r} status {status}"]
    runner.run(["1", "3", "-fe_reg_write", "20", "f0"], env)
    out, err, status = runner.run(["1", "3", "-fe_reg_load", "-"], env, cwd=work, stdin=out)
    want = read_line(0x20, 0xF0) + write_line(0x20, 0xF2)
    if (out, err, status) != (runner.expected_text(want), b"", 0):
        return [f"load of the decoded set: {out!r} {err!r} status {status}"]
    return []


STATUS_82 = [["1", "3", "-fe_reg_write", "1f", "82"]]
EQ_LONG = [["1", "3", "-fe_reg_write", "20", "12"]]

MAP_CASES = [
    on_map("read by name, in any case", ["1", "3", "-fe_reg_read", "line_Status"], before=STATUS_82,
           out=read_line(0x1F, 0x82) + fields("LINE_STATUS LOS=1 AIS=0 CODE=b8zs"),
           trace=[opened(1, 3), read_trace(1, 3, 0x1F, 0, 0x82), closed(1, 3)]),
    on_map("read by number decodes too; a value without a name is hexadecimal", ["1", "3", "-fe_reg_read", "1f"],
           before=[["1", "3", "-fe_reg_write", "1f", "4c"]],
           out=read_line(0x1F, 0x4C) + fields("LINE_STATUS LOS=0 AIS=1 CODE=C")),
    on_map("read of a register the map does not name", ["1", "3", "-fe_reg_read", "21"], out=read_line(0x21, 0)),
    # A fields line with no field in it would say nothing.
    on_map("read of a register without fields", ["1", "3", "-fe_reg_read", "error_count"],
           out=read_line(0x31, 0)),
    Case("--map=FILE", ["--map=fe.map", "1", "3", "-fe_reg_read", "EQ_CTRL"], files={"fe.map": FE_MAP},
         before=EQ_LONG, out=read_line(0x20, 0x12) + fields("EQ_CTRL LOOP=1 EQ=long")),
    on_map("write decodes the byte written, before the write", ["1", "3", "-fe_reg_write", "eq_ctrl", "1f1"],
           merged=True, env={"VELKARO_SIM_WRITE_STATUS": "-5"},
           out=wider(0x1F1) + write_line(0x20, 0x1F1) + fields("EQ_CTRL LOOP=1 EQ=medium")
               + b"Error, velkaro_fe_reg_write failed -5\n", status=1,
           trace=[opened(1, 3), write_trace(1, 3, 0x20, 0xF1, -5), closed(1, 3)]),
    on_map("modify of one field by its value name", ["1", "3", "-fe_reg_modify", "EQ_CTRL.EQ", "LONG"],
           before=[["1", "3", "-fe_reg_write", "20", "f1"]],
           out=read_line(0x20, 0xF1) + fields("EQ_CTRL LOOP=1 EQ=medium") + write_line(0x20, 0xF2)
               + fields("EQ_CTRL LOOP=1 EQ=long"),
           trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0xF1), write_trace(1, 3, 0x20, 0xF2, 0), closed(1, 3)]),
    on_map("modify of one field by number, the register by number", ["1", "3", "-fe_reg_modify", "20.loop", "1"],
           out=read_line(0x20, 0) + fields("EQ_CTRL LOOP=0 EQ=short") + write_line(0x20, 0x10)
               + fields("EQ_CTRL LOOP=1 EQ=short"),
           trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0), write_trace(1, 3, 0x20, 0x10, 0), closed(1, 3)]),
    on_map("modify by name with value and mask", ["1", "3", "-fe_reg_modify", "clock_ctrl", "81", "83"],
           out=read_line(0x40, 0) + fields("CLOCK_CTRL SOURCE=local INVERT=0") + write_line(0x40, 0x81)
               + fields("CLOCK_CTRL SOURCE=line INVERT=1")),
    on_map("verify of a field by its value name", ["1", "3", "-fe_reg_verify", "LINE_STATUS.CODE", "b8zs"],
           before=STATUS_82, out=read_line(0x1F, 0x82) + fields("LINE_STATUS LOS=1 AIS=0 CODE=b8zs")),
    on_map("verify of a field that differs", ["1", "3", "-fe_reg_verify", "LINE_STATUS.LOS", "0"], before=STATUS_82,
           out=read_line(0x1F, 0x82) + fields("LINE_STATUS LOS=1 AIS=0 CODE=b8zs"),
           err=b"Error, verify Reg=0x001F Data=82 Expected=00 Mask=80\n", status=3),
    on_map("dump by names prints its table unchanged", ["1", "3", "-fe_reg_dump", "line_status", "eq_ctrl"],
           before=STATUS_82, out=dump_table(0x1F, 0x20, card(r1f=0x82))),
    on_map("save decodes named registers in comments", ["1", "3", "-fe_reg_save", "1e", "EQ_CTRL"],
           before=STATUS_82 + EQ_LONG,
           out=f"# feregtool {VERSION} span 1 chan 3 registers 0x001E-0x0020\n0x001E 0x00\n"
               "0x001F 0x82 # LINE_STATUS LOS=1 AIS=0 CODE=b8zs\n0x0020 0x12 # EQ_CTRL LOOP=1 EQ=long\n".encode()),
    on_map("decode of a customer's set touches no card", ["--decode", "customer.set"],
           files={"customer.set": saved_set(0x1F, 0x21, card(r1f=0x41, r20=2))},
           out=b"0x001F 0x41 # LINE_STATUS LOS=0 AIS=1 CODE=hdb3\n0x0020 0x02 # EQ_CTRL LOOP=0 EQ=long reset=01\n"
               b"0x0021 0x00\n", trace=[]),
    # A mask stays with its line, and only the fields it covers whole are
    # decoded: loaded back, the decoded set changes only those bits.
    on_map("decode keeps each line's mask", ["--decode", "-"], stdin=b"1f 80 80\n20 02 03\n21 5 f\n40 81 82\n",
           out=b"0x001F 0x80 0x80 # LINE_STATUS LOS=1\n0x0020 0x02 0x03 # EQ_CTRL EQ=long reset=01\n"
               b"0x0021 0x05 0x0F\n0x0040 0x81 0x82 # CLOCK_CTRL INVERT=1 reset=01\n", trace=[]),
    Case("a decoded set loads back its masked bits only", [], check=decoded_set_loads_back),
    on_map("decode refuses a set as compare does", ["--decode", "cut.set"],
           files={"cut.set": saved_set(0x1F, 0x21, card())[:-1]},
           err=set_refused("cut.set", "the set ends inside a line, cut short; its header names 0x001F-0x0021; if the "
                           "set was edited on purpose, delete its first line", 4), status=2, trace=[]),
    on_map("compare names the fields that differ", ["1", "3", "-fe_reg_compare", "-"],
           stdin=b"40 81\n20 12\n21 0\n", before=[["1", "3", "-fe_reg_write", "40", "01"]],
           out=b"\nFE DIFF Reg=0x0040 File=81 Card=01\n" + fields("CLOCK_CTRL INVERT=1->0")
               + b"FE DIFF Reg=0x0020 File=12 Card=00\n" + fields("EQ_CTRL LOOP=1->0 EQ=long->short")
               + b"FE COMPARE Registers=3 Differ=2 Unread=0 Skipped=0\n", status=3),
    on_map("load decodes each write", ["1", "3", "-fe_reg_load", "lab.set"], files={"lab.set": b"20 1\n21 2\n"},
           out=write_line(0x20, 1) + fields("EQ_CTRL LOOP=0 EQ=medium") + write_line(0x21, 2)
               + b"FE LOAD Registers=2 Written=2 Skipped=0\n",
           trace=[opened(1, 3), write_trace(1, 3, 0x20, 1, 0), write_trace(1, 3, 0x21, 2, 0), closed(1, 3)]),
    Case("a CRLF map with a byte-order mark", MAP + ["1", "3", "-fe_reg_read", "Eq_Ctrl"],
         files={"fe.map": b"\xef\xbb\xbf" + FE_MAP.replace(b"\n", b"\r\n")}, before=EQ_LONG,
         out=read_line(0x20, 0x12) + fields("EQ_CTRL LOOP=1 EQ=long")),
    Case("help after a map is the help", [], check=help_after_map),
    on_map("version after a map", ["--version"], out=f"feregtool {VERSION}\ncard library: {{card_library}}\n".encode(),
           trace=[]),
    # Refused command lines: the usage line, one reason line, no library call.
    usage("--map without its file", ["--map"], missing("file", "--map"), out=b"Usage: feregtool  span chan "
                                                                          b"-fe_reg_read/-fe_reg_write value \n"),
    usage("--map= without its file", ["--map=", "1", "3", "-fe_reg_read", "1f"], missing("file", "--map"),
          out=b"Usage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n"),
    usage("a name without a map is refused, pointing to --map", ["1", "3", "-fe_reg_read", "LINE_STATUS"],
          refusal('register "LINE_STATUS" is not a hexadecimal number; a register\'s name needs --map MAP')),
    on_map("a name that the map lacks", ["1", "3", "-fe_reg_read", "LIN_STATUS"],
           out=b"\nUsage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n",
           err=not_named("register", "LIN_STATUS",
                         "is neither a hexadecimal number nor a register of fe.map; did you mean LINE_STATUS?"),
           status=2, trace=[]),
    on_map("a last register that the map lacks", ["1", "3", "-fe_reg_dump", "1f", "EQ"],
           out=b"\nUsage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n",
           err=not_named("last register", "EQ"), status=2, trace=[]),
    on_map("a field the register lacks", ["1", "3", "-fe_reg_modify", "EQ_CTRL.GAIN", "1"],
           out=b"\nUsage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n",
           err=not_named("field", "EQ_CTRL.GAIN", "is not a field of its register in fe.map"), status=2, trace=[]),
    on_map("a value that does not fit the field", ["1", "3", "-fe_reg_modify", "EQ_CTRL.EQ", "4"],
           out=b"\nUsage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n",
           err=not_named("value", "4", "is neither a number that fits the field nor one of its values in fe.map"),
           status=2, trace=[]),
    on_map("a value name the field lacks", ["1", "3", "-fe_reg_verify", "EQ_CTRL.EQ", "longest"],
           out=b"\nUsage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n",
           err=not_named("value", "longest", "is neither a number that fits the field nor one of its values in fe.map"),
           status=2, trace=[]),
    # The field takes the register's and the mask's places, never the value's.
    *[on_map(f"a field {keyword[8:]} without its value", ["1", "3", keyword, "LINE_STATUS.LOS"] + more,
             out=b"\nUsage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n",
             err=missing("value", keyword), status=2, trace=[])
      for keyword, more in (("-fe_reg_verify", []), ("-fe_reg_modify", []), ("-fe_reg_wait", []))],
    on_map("a mask after a field", ["1", "3", "-fe_reg_modify", "EQ_CTRL.EQ", "long", "3"],
           out=b"\nUsage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n",
           err=refusal('mask "3" cannot follow a field, whose bits are the mask'), status=2, trace=[]),
    usage("decode without a map", ["--decode", "good.set", "x", "y"], missing("--map MAP before it", "--decode")),
    # An option after the span would be ignored with the rest, and what it
    # asks for with it: here the map that forbids writing 0x31.
    *[Case(f"an option after the span: {where}", args, files={"fe.map": FE_MAP},
           out=b"\nUsage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n",
           err=refusal(f'"{option}" is an option, which goes before the span'), status=2, trace=[])
      for where, args, option in (
          ("--map after a write's operands", ["1", "3", "-fe_reg_write", "31", "55", "--map", "fe.map"], "--map"),
          ("as --map=FILE", ["1", "3", "-fe_reg_save", "0", "ff", "--map=fe.map"], "--map=fe.map"),
          ("in the channel's place", ["1", "--map", "fe.map", "-fe_reg_write", "31", "55"], "--map"),
          ("in the operation's place", ["1", "3", "--map", "fe.map", "-fe_reg_write", "31", "55"], "--map"),
          ("in an operand's place", ["1", "3", "-fe_reg_write", "--map", "fe.map"], "--map"),
          ("after a map before the span", MAP + ["1", "3", "-fe_reg_read", "1f", "--map", "other.map"], "--map"),
          ("--decode after the span", MAP + ["1", "3", "-fe_reg_load", "x.set", "--decode"], "--decode"),
          ("--help after the operands", ["1", "3", "-fe_reg_write", "20", "1", "--help"], "--help"),
          ("--version after the operands", ["1", "3", "-fe_reg_read", "20", "--version"], "--version"))],
    # A decode has no span: its options go before --decode.
    Case("an option after a set to decode", MAP + ["--decode", "x.set", "--map", "other.map"],
         files={"fe.map": FE_MAP}, out=b"\nUsage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n",
         err=refusal('"--map" is an option, which goes before --decode'), status=2, trace=[]),
    on_map("other words after the operands are ignored, as always, and said to be",
           ["1", "3", "-fe_reg_read", "20", "-x", "-map"],
           out=read_line(0x20, 0) + fields("EQ_CTRL LOOP=0 EQ=short"), err=ignored("-fe_reg_read reg", "-x", "-map")),
    # A map that cannot be used stops the run before anything else.
    map_refused("a map that is not there", ["1", "3", "-fe_reg_read", "1f"], "No such file or directory",
                file="nowhere.map"),
    map_refused("a map with an error on its last line", ["1", "3", "-fe_reg_write", "20", "1"],
                "field EQ2 shares bits with field LOS_INT", FE_MAP.count(b"\n") + 1, FE_MAP + b"    EQ2[0]\n"),
    map_refused("a map error comes before the operands'", ["1", "3", "-fe_reg_read", "g"],
                '"volatil" is not an attribute of a register (volatile, rclr, ro, reset=XX)', 1,
                b"0x1F LINE_STATUS volatil\n"),
    map_refused("a map without a register", ["1", "3", "-fe_reg_read", "1f"], "the map holds no register",
                map_text=b"# nothing yet\n"),
    # A word of the map quoted in a message cannot move the cursor.
    map_refused("a refused map word shows its control bytes", ["1", "3", "-fe_reg_read", "1f"],
                '"LINE\\x1B[2J": a name holds only letters, digits and _', 1, b"0x1F LINE\x1b[2J volatile\n"),
]

GROUPS = {"map": MAP_CASES}
