"""The words of a command line as a user types them, and what the tool
makes of those it cannot take as they stand: an option after the span, a
value wider than a byte, words after the operands, a word in the wrong
place or a name the map lacks, and --json given after a refused option."""

from cases import (NEW_USAGE, VERSION, Case, closed, ignored, missing, opened, quoted, read_line, read_trace,
                   refusal, usage, wider, write_line, write_trace)
from map_cases import FE_MAP, MAP, fields, on_map
from sequence_cases import plan, refused_at, seq

WRITE_20_5 = ["1", "3", "-fe_reg_write", "20", "5"]
LAB_SET = {"lab.set": b"20 1\n"}


def is_option(word, where="before the span"):
    return f'{quoted(word)} is an option, which goes {where}'


def not_option(word, where="before the span"):
    return f"{quoted(word)} is not an option of feregtool" + (f"; options go {where}" if where else "")


def json_refused(why):
    """A command line refused as --json refuses it: the object alone on
    standard output, the usage line and the reason on standard error."""
    return dict(out=b'{"type":"refused"}\n', err=NEW_USAGE + refusal(why), status=2, trace=[])


def dry(name, args, out, err=b"", **kw):
    return Case(name, ["--dry-run"] + args, out=out, err=err, trace=[], **kw)


# After the span, a word that begins with --, and -h and /?, is refused
# before the card: an option there would be ignored with what it asks for,
# and another word that begins with -- was most likely meant as one.
OPTION_CASES = [
    *[usage(f"{word!r} after the operands", WRITE_20_5 + [word], refusal(is_option(word)))
      for word in ("-h", "/?", "--help", "--dry-run", "--json", "--version", "--decode", "--map=fe.map")],
    *[usage(f"{word!r} after the operands", WRITE_20_5 + [word], refusal(not_option(word)))
      for word in ("--dry-run=1", "--json=1", "--frob", "--", "--maps", "--Json", "--fr\x1bob\"\\")],
    # The first such word is named, wherever it stands after the span.
    usage("in the span's place, where options go", ["--frob", "1", "3", "-fe_reg_read", "1f"],
          refusal(not_option("--frob", None))),
    usage("in the channel's place", ["1", "--frob", "-fe_reg_read", "1f"], refusal(not_option("--frob"))),
    usage("in the operation's place", ["1", "3", "--json=1", "-fe_reg_read", "1f"], refusal(not_option("--json=1"))),
    usage("in a register's place", ["1", "3", "-fe_reg_read", "--1f"], refusal(not_option("--1f"))),
    usage("the first of two", ["1", "3", "-fe_reg_read", "1f", "--frob", "-h"], refusal(not_option("--frob"))),
    usage("-h in the channel's place", ["1", "-h", "-fe_reg_read", "1f"], refusal(is_option("-h"))),
    # A file operand too: ./--x.set names the same file and is taken.
    usage("a set named --x.set", ["1", "3", "-fe_reg_compare", "--x.set"], refusal(not_option("--x.set"))),
    Case("a set named ./--x.set", ["1", "3", "-fe_reg_compare", "./--x.set"], files={"--x.set": b"20 0\n"},
         out=b"\nFE COMPARE Registers=1 Differ=0 Unread=0\n",
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0), closed(1, 3)]),
    usage("a sequence named -h", ["1", "3", "-fe_reg_run", "-h"], refusal(is_option("-h"))),
    Case("a set to decode named --x.set", MAP + ["--decode", "--x.set"], files={"fe.map": FE_MAP, "--x.set": b"20 1\n"},
         out=NEW_USAGE, err=refusal(not_option("--x.set", "before --decode")), status=2, trace=[]),
    # In a sequence, where no option of the tool has a place.
    *[seq(f"{line!r} on a line of a sequence", b"-fe_reg_read 1f\n" + line + b"\n",
          err=refused_at(2, why(word, "on the command line, before the span")), status=2, trace=[])
      for line, word, why in ((b"-fe_reg_read 1f --json", "--json", is_option),
                              (b"--json -fe_reg_read 1f", "--json", is_option),
                              (b"-fe_reg_write 20 1 -h", "-h", is_option),
                              (b"-fe_reg_read 1f --frob", "--frob", not_option),
                              (b"-fe_reg_compare --x.set", "--x.set", not_option))],
    seq("./--x.set on a line of a sequence", b"-fe_reg_compare ./--x.set\n", files={"--x.set": b"20 0\n"},
        out=b"\nFE COMPARE Registers=1 Differ=0 Unread=0\n",
        trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0), closed(1, 3)]),
]

# A write's value wider than a byte: the echo as ever, the low byte
# written, and one line on standard error that says so, before the card.
WIDE_CASES = [
    Case("a value meant as decimal", ["1", "3", "-fe_reg_write", "20", "255"], out=write_line(0x20, 0x255),
         err=wider(0x255), trace=[opened(1, 3), write_trace(1, 3, 0x20, 0x55, 0), closed(1, 3)],
         after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0x55))]),
    Case("a value of 0x100", ["1", "3", "-fe_reg_write", "20", "100"], out=write_line(0x20, 0x100),
         err=b"feregtool: value 0x100 is wider than a byte: 0x00 is written\n",
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0, 0), closed(1, 3)]),
    Case("a value of ff is a byte", ["1", "3", "-fe_reg_write", "20", "0xff"], out=write_line(0x20, 0xFF),
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0xFF, 0), closed(1, 3)]),
    Case("a write that the card refuses", ["1", "3", "-fe_reg_write", "20", "1ff"], env={"VELKARO_SIM_WRITE_STATUS": "-5"},
         out=write_line(0x20, 0x1FF), err=wider(0x1FF) + b"Error, velkaro_fe_reg_write failed -5\n", status=1,
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0xFF, -5), closed(1, 3)]),
    dry("a dry run", ["1", "3", "-fe_reg_write", "20", "1ff"], plan(1, "-fe_reg_write", "Reg=0x0020 Value=FF"),
        wider(0x1FF)),
    on_map("a register by its name", ["1", "3", "-fe_reg_write", "eq_ctrl", "1f1"],
           out=write_line(0x20, 0x1F1) + fields("EQ_CTRL LOOP=1 EQ=medium"), err=wider(0x1F1),
           trace=[opened(1, 3), write_trace(1, 3, 0x20, 0xF1, 0), closed(1, 3)]),
    # Only a write: the other operations say how they take a wide number.
    dry("a modify's value and mask", ["1", "3", "-fe_reg_modify", "20", "1ff", "1ff"],
        plan(1, "-fe_reg_modify", "Reg=0x0020 Value=FF Mask=FF"),
        err=b"feregtool: value 0x1FF is wider than a byte: 0xFF is used\n"
            b"feregtool: mask 0x1FF is wider than a byte: 0xFF is used\n"),
    # A modify's mask of no bit writes back the byte it read: said.
    Case("a modify's mask of no bit", ["1", "3", "-fe_reg_modify", "20", "1", "100"],
         before=[["1", "3", "-fe_reg_write", "20", "5a"]], out=read_line(0x20, 0x5A) + write_line(0x20, 0x5A),
         err=b"feregtool: mask 0x100 is wider than a byte: 0x00 is used\n"
             b"feregtool: mask 0x100 changes no bit: the byte read is written back\n",
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0x5A), write_trace(1, 3, 0x20, 0x5A, 0), closed(1, 3)]),
    # Said only of a command line accepted: a refused one writes nothing.
    usage("not said of a command line refused", ["1", "3", "-fe_reg_write", "20", "1ff", "--frob"],
          refusal(not_option("--frob"))),
    on_map("not said of a write that the map refuses", ["1", "3", "-fe_reg_write", "error_count", "1ff"],
           err=b"feregtool: ERROR_COUNT (0x0031) is read-only in fe.map\n", status=2, trace=[]),
    # In a sequence: each line's, once the whole file is accepted.
    seq("write lines of a sequence", b"-fe_reg_write 20 255\n-fe_reg_write 21 5\n-fe_reg_write 22 -1\n",
        out=write_line(0x20, 0x255) + write_line(0x21, 5) + write_line(0x22, 0xFFFFFFFF),
        err=wider(0x255, "run.seq:1: ") + wider(0xFFFFFFFF, "run.seq:3: "),
        trace=[opened(1, 3), write_trace(1, 3, 0x20, 0x55, 0), write_trace(1, 3, 0x21, 5, 0),
               write_trace(1, 3, 0x22, 0xFF, 0), closed(1, 3)]),
    seq("a dry run of a sequence", b"-fe_reg_write 20 255\n", options=["--dry-run"],
        out=plan(1, "-fe_reg_write", "Reg=0x0020 Value=55", 1), err=wider(0x255, "run.seq:1: "), trace=[]),
    seq("not said of a sequence refused", b"-fe_reg_write 20 255\n-fe_reg_read zz\n",
        err=refused_at(2, 'register "zz" is not a hexadecimal number; a register\'s name needs --map MAP'),
        status=2, trace=[]),
]

# Words after the operands are ignored, as scripts have always relied on,
# and named on standard error, once the command line is accepted.
IGNORED_CASES = [
    Case("a write's mask left out", ["1", "3", "-fe_reg_write", "20", "01", "0f"], out=write_line(0x20, 1),
         err=ignored("-fe_reg_write reg value", "0f"),
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 1, 0), closed(1, 3)]),
    Case("several words, each quoted", ["1", "3", "-fe_reg_read", "1f", "zz", "", "a b", 'q"\\\x1b[2J'],
         out=read_line(0x1F, 0), err=b'feregtool: ignored after -fe_reg_read reg: "zz" "" "a b" "q\\x22\\x5C\\x1B[2J"\n',
         trace=[opened(1, 3), read_trace(1, 3, 0x1F, 0, 0), closed(1, 3)]),
    # A wide value, then the words after it, in the order typed.
    Case("a wide value and a word ignored", ["1", "3", "-fe_reg_write", "20", "255", "0f"], out=write_line(0x20, 0x255),
         err=wider(0x255) + ignored("-fe_reg_write reg value", "0f"),
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0x55, 0), closed(1, 3)]),
    # Each operation names the operands it took as the usage does.
    *[dry(f"after {args[0]}", ["1", "3"] + args + ["x"], out, ignored(after, "x"), files=LAB_SET)
      for args, after, out in (
          (["-fe_reg_dump", "20", "21"], "-fe_reg_dump first last", plan(1, "-fe_reg_dump", "First=0x0020 Last=0x0021")),
          (["-fe_reg_modify", "20", "1", "3"], "-fe_reg_modify reg value mask",
           plan(1, "-fe_reg_modify", "Reg=0x0020 Value=01 Mask=03")),
          (["-fe_reg_save", "20", "21"], "-fe_reg_save first last", plan(1, "-fe_reg_save", "First=0x0020 Last=0x0021")),
          (["-fe_reg_compare", "lab.set"], "-fe_reg_compare FILE", plan(1, "-fe_reg_compare", "File=lab.set Registers=1")),
          (["-fe_reg_load", "lab.set"], "-fe_reg_load FILE", plan(1, "-fe_reg_load", "File=lab.set Registers=1")),
          (["-fe_reg_verify", "20", "1", "3"], "-fe_reg_verify reg value mask",
           plan(1, "-fe_reg_verify", "Reg=0x0020 Value=01 Mask=03")),
          (["-fe_reg_wait", "20", "1", "3", "5s", "1ms"], "-fe_reg_wait reg value mask timeout interval",
           plan(1, "-fe_reg_wait", "Reg=0x0020 Value=01 Mask=03 Timeout=5000ms Interval=1ms")),
          (["-fe_reg_watch", "20", "21", "1s", "5ms"], "-fe_reg_watch first last duration interval",
           plan(1, "-fe_reg_watch", "First=0x0020 Last=0x0021 Duration=1000ms Interval=5ms")))],
    # REG.FIELD stands for the register and the mask.
    on_map("after a wait on a field", ["--dry-run", "1", "3", "-fe_reg_wait", "line_status.los", "0", "5s", "1ms", "x"],
           out=plan(1, "-fe_reg_wait", "Reg=0x001F Value=00 Mask=80 Timeout=5000ms Interval=1ms"),
           err=ignored("-fe_reg_wait REG.FIELD value timeout interval", "x"), trace=[]),
    # A sequence's file, then what its lines say.
    dry("after a sequence", ["1", "3", "-fe_reg_run", "run.seq", "x"], plan(1, "-fe_reg_write", "Reg=0x0020 Value=FF", 1),
        ignored("-fe_reg_run FILE", "x") + wider(0x1FF, "run.seq:1: "), files={"run.seq": b"-fe_reg_write 20 1ff\n"}),
    on_map("after a set to decode", ["--decode", "lab.set", "x", "y"], files={"lab.set": b"20 1\n"},
           out=b"0x0020 0x01 # EQ_CTRL LOOP=0 EQ=medium reset=01\n", err=ignored("--decode FILE", "x", "y"),
           trace=[]),
    # Not said of a command line refused.
    usage("not said of a command line refused", ["1", "3", "-fe_reg_write", "zz", "1", "x"],
          refusal('register "zz" is not a hexadecimal number; a register\'s name needs --map MAP')),
    Case("not said when the set is refused", ["1", "3", "-fe_reg_load", "none.set", "x"],
         err=b"feregtool: none.set: No such file or directory\n", status=2, trace=[]),
]

NEEDS_MAP = "a register's name needs --map MAP"
NOT_REGISTER = "is neither a hexadecimal number nor a register of"
NO_FIELD = "REG.FIELD goes with -fe_reg_modify, -fe_reg_verify and -fe_reg_wait"
NOT_FIELD = "is not a field of its register in"
NOT_VALUE = "is neither a number that fits the field nor one of its values in"
NEEDS_MAP_FIELD = "REG.FIELD needs --map MAP"

# The word at fault named, and what was likely meant.
BLAME_CASES = [
    # A duration where a hexadecimal operand goes: an operand left out
    # before it, rather than the last one missing.
    *[usage(f"{' '.join(args)}", ["1", "3"] + args, refusal(f"{args[0]}: {why}"))
      for args, why in (
          (["-fe_reg_wait", "40", "01", "5s"], 'mask "5s" is a duration; the mask goes before the timeout'),
          (["-fe_reg_wait", "40", "01", "5s", "10ms"], 'mask "5s" is a duration; the mask goes before the timeout'),
          (["-fe_reg_wait", "40", "250ms"], 'value "250ms" is a duration; the value goes before the timeout'),
          (["-fe_reg_wait", "5s"], 'register "5s" is a duration; the register goes before the timeout'),
          (["-fe_reg_watch", "20", "5s"], 'last register "5s" is a duration; the last register goes before the duration'),
          (["-fe_reg_watch", "0s"], 'first register "0s" is a duration; the first register goes before the duration'),
          (["-fe_reg_verify", "20", "5s"], 'value "5s" is a duration; this operation takes none'),
          (["-fe_reg_modify", "20", "1", "250ms"], 'mask "250ms" is a duration; this operation takes none'),
          (["-fe_reg_dump", "20", "1s"], 'last register "1s" is a duration; this operation takes none'),
          (["-fe_reg_write", "20", "99999999s"], 'value "99999999s" is a duration; this operation takes none'))],
    # An operand that is no duration nor number is still the operand missing.
    usage("a wait without its timeout", ["1", "3", "-fe_reg_wait", "40", "01", "zz"], missing("timeout", "-fe_reg_wait")),
    on_map("a duration where a field's value goes", ["1", "3", "-fe_reg_wait", "line_status.los", "5s"],
           out=NEW_USAGE, err=refusal('-fe_reg_wait: value "5s" is a duration; the value goes before the timeout'),
           status=2, trace=[]),
    seq("a duration on a line of a sequence", b"-fe_reg_wait 40 01 5s\n", status=2, trace=[],
        err=refused_at(1, '-fe_reg_wait: mask "5s" is a duration; the mask goes before the timeout')),
    # A name without a map: what it needs.
    usage("REG.FIELD without a map", ["1", "3", "-fe_reg_modify", "EQ_CTRL.EQ", "long"],
          refusal(f'register "EQ_CTRL.EQ" is not a hexadecimal number; {NEEDS_MAP_FIELD}')),
    usage("REG.FIELD by number without a map", ["1", "3", "-fe_reg_verify", "20.LOOP", "1"],
          refusal(f'register "20.LOOP" is not a hexadecimal number; {NEEDS_MAP_FIELD}')),
    usage("a last register's name without a map", ["1", "3", "-fe_reg_dump", "1f", "_LAST"],
          refusal(f'last register "_LAST" is not a hexadecimal number; {NEEDS_MAP}')),
    # What could be no name gets no hint: a read takes no field, and a name
    # begins with a letter or _.
    usage("REG.FIELD where no field goes", ["1", "3", "-fe_reg_read", "EQ_CTRL.EQ"],
          refusal(f'register "EQ_CTRL.EQ" is not a hexadecimal number; {NO_FIELD}')),
    on_map("REG.FIELD where no field goes, with a map", ["1", "3", "-fe_reg_write", "EQ_CTRL.EQ", "long"],
           out=NEW_USAGE, err=refusal(f'register "EQ_CTRL.EQ" {NOT_REGISTER} fe.map; {NO_FIELD}'), status=2,
           trace=[]),
    # A word meant as a duration where a mask goes, with the timeout then
    # missing behind it: the word is the mistake, not the missing timeout.
    *[usage(f"a mask {word!r} that looks like a duration", ["1", "3", "-fe_reg_wait", "20", "1", word],
            refusal(f'-fe_reg_wait: mask "{word}" looks like a duration; the mask goes before the timeout'))
      for word in ("1.5s", "5sec", "2h")],
    usage("a mask that is not a number, the timeout missing", ["1", "3", "-fe_reg_wait", "20", "1", "g"],
          missing("timeout", "-fe_reg_wait")),
    usage("a word that begins with a digit", ["1", "3", "-fe_reg_read", "1fh"],
          refusal('register "1fh" is not a hexadecimal number')),
    # A name that the map lacks: the nearest of the map's, when one is near.
    *[on_map(f"the map's nearest to {word}", ["1", "3"] + words, out=NEW_USAGE,
             err=refusal(f'{what} "{word}" {why} fe.map' + (f"; did you mean {near}?" if near else "")),
             status=2, trace=[])
      for words, word, what, why, near in (
          (["-fe_reg_read", "line_stat"], "line_stat", "register", NOT_REGISTER, "LINE_STATUS"),
          (["-fe_reg_read", "LINE_STAUTS"], "LINE_STAUTS", "register", NOT_REGISTER, "LINE_STATUS"),
          (["-fe_reg_read", "EQ_CT"], "EQ_CT", "register", NOT_REGISTER, "EQ_CTRL"),
          (["-fe_reg_dump", "1f", "ERR_COUNT"], "ERR_COUNT", "last register", NOT_REGISTER, "ERROR_COUNT"),
          # Three edits are too far, and so are as many as half the word.
          (["-fe_reg_read", "LINE_STA"], "LINE_STA", "register", NOT_REGISTER, None),
          (["-fe_reg_modify", "eq_ctrl.ex", "1"], "eq_ctrl.ex", "field", NOT_FIELD, None),
          (["-fe_reg_modify", "eq_ctrl.lopp", "1"], "eq_ctrl.lopp", "field", NOT_FIELD, "EQ_CTRL.LOOP"),
          # REG.FIELD whose register the map lacks: the nearest register,
          # with the field of the word, or the nearest of its fields.
          (["-fe_reg_modify", "eq_ctl.eq", "long"], "eq_ctl.eq", "register", NOT_REGISTER, "EQ_CTRL.EQ"),
          (["-fe_reg_modify", "eq_ctl.lopp", "1"], "eq_ctl.lopp", "register", NOT_REGISTER, "EQ_CTRL.LOOP"),
          (["-fe_reg_modify", "eq_ctl.gain", "1"], "eq_ctl.gain", "register", NOT_REGISTER, "EQ_CTRL"),
          # Two neighbours swapped are one edit: lnog is near long.
          (["-fe_reg_verify", "eq_ctrl.eq", "lnog"], "lnog", "value", NOT_VALUE, "long"),
          (["-fe_reg_verify", "eq_ctrl.eq", "lng"], "lng", "value", NOT_VALUE, "long"),
          (["-fe_reg_verify", "eq_ctrl.eq", "4"], "4", "value", NOT_VALUE, None))],
    # Of names as near, the first in the map.
    *[Case(f"of two as near, the first in the map: {first}", ["--map", "two.map", "1", "3", "-fe_reg_read", "ABCD_3"],
           files={"two.map": f"0x10 {first}\n0x11 {second}\n".encode()}, out=NEW_USAGE,
           err=refusal('register "ABCD_3" is neither a hexadecimal number nor a register of two.map; '
                       f"did you mean {first}?"), status=2, trace=[])
      for first, second in (("ABCD_1", "ABCD_2"), ("ABCD_2", "ABCD_1"))],
    seq("a name the map lacks on a line of a sequence", b"-fe_reg_read line_stat\n", options=MAP,
        files={"fe.map": FE_MAP}, status=2, trace=[],
        err=refused_at(1, 'register "line_stat" is neither a hexadecimal number nor a register of fe.map; '
                          "did you mean LINE_STATUS?")),
]

# A word refused is quoted as a file's name is shown: a printable
# character as typed, a control or a byte that is no character's as \xHH.
QUOTED_CASES = [
    Case("a register of letters beyond ASCII", ["1", "3", "-fe_reg_read", "été"], out=NEW_USAGE,
         err=refusal('register "été" is not a hexadecimal number'), status=2, trace=[],
         env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}),
    Case("a register with a byte that is no character's", ["1", "3", "-fe_reg_read", "1f\udc9b"], out=NEW_USAGE,
         err=refusal('register "1f\\x9B" is not a hexadecimal number'), status=2, trace=[], needs=("posix",)),
]

# --json among the words before the span: a command line refused is
# refused as --json refuses, even where a refused option kept it from
# being read.
JSON_CASES = [
    Case("after an option that is none", ["--frob", "--json", "1", "3", "-fe_reg_read", "1f"],
         **json_refused(not_option("--frob", None))),
    Case("after a second map", ["--map", "a.map", "--map", "b.map", "--json", "1", "3", "-fe_reg_read", "1f"],
         **json_refused('"--map" is given twice; a run has one map')),
    Case("after a map whose file is missing", ["--map=", "--json", "1", "3", "-fe_reg_read", "1f"],
         out=b'{"type":"refused"}\n', err=b"Usage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n"
         + missing("file", "--map"), status=2, trace=[]),
    Case("after a map that cannot be read", ["--map", "none.map", "--frob", "--json", "1", "3", "-fe_reg_read", "1f"],
         out=b'{"type":"refused"}\n', err=b"feregtool: none.map: No such file or directory\n", status=2, trace=[]),
    Case("after an option that is none, with an option after the span", ["--frob", "--json", "1", "3", "-fe_reg_read",
                                                                          "1f", "--dry-run"],
         **json_refused(not_option("--frob", None))),
    # --map's file is not an option, whatever it is called: the map is
    # refused in text.
    Case("as the file of --map", ["--map", "--json", "1", "3", "-fe_reg_read", "1f"],
         err=b"feregtool: --json: No such file or directory\n", status=2, trace=[]),
    # After the span it is refused in text, as any option there.
    usage("after the span", ["--frob", "1", "3", "-fe_reg_read", "1f", "--json"],
          refusal(not_option("--frob", None))),
    usage("after the span's word", ["1", "--json", "3", "-fe_reg_read", "1f"], refusal(is_option("--json"))),
    # A command line accepted reports as ever.
    Case("version, whatever follows", ["--version", "--json"],
         out=f"feregtool {VERSION}\ncard library: {{card_library}}\n".encode(), err=ignored("--version", "--json"),
         trace=[]),
]

WORD_CASES = OPTION_CASES + WIDE_CASES + IGNORED_CASES + BLAME_CASES + QUOTED_CASES + JSON_CASES

GROUPS = {"words": WORD_CASES}
