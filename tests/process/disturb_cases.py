"""Diagnosis that disturbs nothing: masked register sets, with or without a
map, and what the map's attributes (volatile, rclr, ro, w1c) change in dump,
save, compare, modify and load. The map is the example map of the tree."""

import os

from cases import (Case, VERSION, card, closed, dump_table, opened, read_line, read_trace, saved_set,
                   set_refused, trace_lines, write_line, write_trace)
from map_cases import FE_MAP, MAP, fields, on_map


def diff(reg, file, card_byte, mask=None):
    return (f"FE DIFF Reg=0x{reg:04X} File={file:02X} Card={card_byte}"
            + ("" if mask is None else f" Mask={mask:02X}") + "\n").encode()


def summary(registers, differ, unread, skipped=None):
    return (f"FE COMPARE Registers={registers} Differ={differ} Unread={unread}"
            + ("" if skipped is None else f" Skipped={skipped}") + "\n").encode()


def read_only(name, reg, where=""):
    return f"feregtool: {where}{name} (0x{reg:04X}) is read-only in fe.map\n".encode()


MASK_CARD = [["1", "3", "-fe_reg_write", "1f", "82"], ["1", "3", "-fe_reg_write", "20", "5a"]]


def reads_of(trace_text, reg):
    return [line for line in trace_text.splitlines() if f"reg=0x{reg:08X}" in line]


def two_channels_differ_only_in_what_changes(runner, work):
    """Two healthy channels, alike but for volatile registers and fields and
    an alarm latch: saved from one and compared against the other, with the
    map, they match; no rclr register is read by the dump, the save or the
    compare."""
    with open(os.path.join(work, "fe.map"), "wb") as f:
        f.write(FE_MAP)
    trace = os.path.join(work, "trace")
    env = runner.env(os.path.join(work, "state"), trace, {})
    quiet = runner.env(os.path.join(work, "state"), None, {})
    for chan, status, latch, count, port in (("3", "82", "01", "07", "81"), ("4", "41", "00", "93", "01")):
        for reg, value in (("1f", status), ("30", latch), ("31", count), ("50", port), ("20", "12")):
            runner.run(["1", chan, "-fe_reg_write", reg, value], quiet)
    problems = []
    out, err, status = runner.run(MAP + ["1", "3", "-fe_reg_save", "1f", "50"], env, cwd=work)
    want = saved_set(0x1F, 0x50, card(r1f=0x82, r20=0x12, r31=7, r50=0x81)).decode().replace(
        "0x001F 0x82\n", "0x001F 0x82 # LINE_STATUS LOS=1 AIS=0 CODE=b8zs\n").replace(
        "0x0020 0x12\n", "0x0020 0x12 # EQ_CTRL LOOP=1 EQ=long\n").replace(
        "0x0030 0x00\n", "# 0x0030 ALARM_LATCH not read: rclr\n").replace(
        "0x0031 0x07\n", "0x0031 0x07 # ERROR_COUNT\n").replace(
        "0x0040 0x00\n", "0x0040 0x00 # CLOCK_CTRL SOURCE=local INVERT=0\n").replace(
        "0x0050 0x81\n", "0x0050 0x81 # PORT_CTRL ENABLE=1 ACTIVITY=1\n").encode()
    if (out, err, status) != (runner.expected_text(want), b"", 0):
        return [f"save: {out!r} {err!r} status {status}"]
    with open(os.path.join(work, "good.set"), "wb") as f:
        f.write(out)
    out, err, status = runner.run(MAP + ["1", "4", "-fe_reg_compare", "good.set"], env, cwd=work)
    if (out, err, status) != (runner.expected_text(b"\n" + summary(49, 0, 0, 2)), b"", 0):
        problems.append(f"compare with the map: {out!r} {err!r} status {status}")
    out, err, status = runner.run(MAP + ["1", "4", "-fe_reg_dump", "1f", "50"], env, cwd=work)
    table = dump_table(0x1F, 0x50, card(r1f=0x41, r20=0x12, r31=0x93, r50=0x01)).replace(b" 00 93", b" -- 93")
    if (out, err, status) != (runner.expected_text(table), b"", 0):
        problems.append(f"dump with the map: {out!r} {err!r} status {status}")
    with open(trace, "rb") as f:
        text = f.read().decode()
    if reads_of(text, 0x30):
        problems.append(f"the alarm latch was read: {reads_of(text, 0x30)}")
    if len(reads_of(text, 0x1F)) != 2 or len(reads_of(text, 0x50)) != 3:
        problems.append(f"volatile registers read otherwise than by save and dump (and a field's by compare): "
                        f"{reads_of(text, 0x1F)} {reads_of(text, 0x50)}")
    # Without the map every difference counts.
    out, err, status = runner.run(["1", "4", "-fe_reg_compare", "good.set"], quiet, cwd=work)
    if status != 3 or not out.endswith(runner.expected_text(summary(49, 3, 0))):
        problems.append(f"compare without the map: {out!r} {err!r} status {status}")
    return problems


def masked_set_round_trip(runner, work):
    """A masked set loaded into a channel makes it compare equal, masks and
    all, and leaves the bits outside the masks as they were."""
    quiet = runner.env(os.path.join(work, "state"), None, {})
    masked = b"1f 80 80\n20 05 0f\n21 aa\n22 00 01\n"
    with open(os.path.join(work, "masked.set"), "wb") as f:
        f.write(masked)
    for reg, value in (("1f", "03"), ("20", "f0"), ("21", "00"), ("22", "76")):
        runner.run(["2", "7", "-fe_reg_write", reg, value], quiet)
    problems = []
    out, err, status = runner.run(["2", "7", "-fe_reg_compare", "masked.set"], quiet, cwd=work)
    want = b"\n" + diff(0x1F, 0x80, "03", 0x80) + diff(0x20, 0x05, "F0", 0x0F) + diff(0x21, 0xAA, "00") + summary(4, 3, 0)
    if (out, status) != (runner.expected_text(want), 3):
        problems.append(f"compare before the load: {out!r} {err!r} status {status}")
    out, err, status = runner.run(["2", "7", "-fe_reg_load", "masked.set"], quiet, cwd=work)
    want = (read_line(0x1F, 0x03) + write_line(0x1F, 0x83) + read_line(0x20, 0xF0) + write_line(0x20, 0xF5)
            + write_line(0x21, 0xAA) + read_line(0x22, 0x76) + write_line(0x22, 0x76))
    if (out, err, status) != (runner.expected_text(want), b"", 0):
        problems.append(f"load: {out!r} {err!r} status {status}")
    out, err, status = runner.run(["2", "7", "-fe_reg_compare", "masked.set"], quiet, cwd=work)
    if (out, err, status) != (runner.expected_text(b"\n" + summary(4, 0, 0)), b"", 0):
        problems.append(f"compare after the load: {out!r} {err!r} status {status}")
    return problems


ALARM = [["1", "3", "-fe_reg_write", "30", "41"]]


def LOADED(registers, written, skipped):
    return f"FE LOAD Registers={registers} Written={written} Skipped={skipped}\n".encode()


def saved_set_loads_back(runner, work):
    """A channel saved with the map loads into another with it: the
    read-only register's line is passed over, the alarm latch was never
    saved, and the latches of INT_STATUS are written as 0; the load ends
    with its count, and the other channel then compares equal but for
    those latches."""
    with open(os.path.join(work, "fe.map"), "wb") as f:
        f.write(FE_MAP)
    trace = os.path.join(work, "trace")
    env = runner.env(os.path.join(work, "state"), trace, {})
    quiet = runner.env(os.path.join(work, "state"), None, {})
    for reg, value in (("20", "12"), ("30", "01"), ("31", "07"), ("40", "81"), ("60", "53")):
        runner.run(["1", "3", "-fe_reg_write", reg, value], quiet)
    out, err, status = runner.run(MAP + ["1", "3", "-fe_reg_save", "0", "ff"], quiet, cwd=work)
    if status != 0:
        return [f"save: {err!r} status {status}"]
    with open(os.path.join(work, "good.set"), "wb") as f:
        f.write(out)
    problems = []
    out, err, status = runner.run(MAP + ["1", "4", "-fe_reg_load", "good.set"], env, cwd=work)
    text = out.replace(b"\r\n", b"\n")
    if (err, status) != (b"", 0) or not text.endswith(LOADED(255, 254, 1)) or text.count(b"FE WRITE") != 254:
        problems.append(f"load: ...{out[-120:]!r} {err!r} status {status}")
    written = {line.split()[2] for line in trace_lines(trace) if "fe_reg_write" in line}
    if "reg=0x00000031" in written or "reg=0x00000030" in written or \
            write_trace(1, 4, 0x60, 0x50, 0) not in trace_lines(trace):
        problems.append("the load wrote the read-only register, the latch, or INT_STATUS's latches as 1")
    out, err, status = runner.run(MAP + ["1", "4", "-fe_reg_compare", "good.set"], quiet, cwd=work)
    want = (b"\n" + diff(0x60, 0x53, "50") + fields("INT_STATUS LOS_INT=1->0 AIS_INT=1->0")
            + summary(255, 1, 0, 2))
    if (out, err, status) != (runner.expected_text(want), b"", 3):
        problems.append(f"compare: {out!r} {err!r} status {status}")
    return problems

DISTURB_CASES = [
    Case("a masked compare counts only the mask's bits", ["1", "3", "-fe_reg_compare", "m.set"],
         files={"m.set": b"1f 80 80\n20 5b fe\n21 1 1\n"}, before=MASK_CARD,
         out=b"\n" + diff(0x21, 1, "00", 0x01) + summary(3, 1, 0), status=3),
    Case("a masked line that cannot be read", ["1", "3", "-fe_reg_compare", "m.set"], merged=True,
         files={"m.set": b"10000 80 80\n"},
         out=b"\n" + diff(0x10000, 0x80, "XX", 0x80) + summary(1, 0, 1) + b"Error, velkaro_fe_reg_read failed -22\n",
         status=1),
    Case("a masked load line is a modify", ["1", "3", "-fe_reg_load", "m.set"], files={"m.set": b"20 05 0f\n21 7\n"},
         before=MASK_CARD, out=read_line(0x20, 0x5A) + write_line(0x20, 0x55) + write_line(0x21, 7),
         trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0x5A), write_trace(1, 3, 0x20, 0x55, 0),
                write_trace(1, 3, 0x21, 7, 0), closed(1, 3)]),
    Case("a masked load line whose read fails stops the load", ["1", "3", "-fe_reg_load", "m.set"], merged=True,
         files={"m.set": b"20 1\n10000 05 0f\n21 7\n"},
         out=write_line(0x20, 1) + b"Error, velkaro_fe_reg_read failed -22\n"
             b"Error, load stopped at m.set:2, 1 of 3 registers written\n", status=1,
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 1, 0), read_trace(1, 3, 0x10000, -22), closed(1, 3)]),
    Case("a masked set loaded compares equal", [], check=masked_set_round_trip),
    Case("two channels alike but for what changes by itself compare equal", [],
         check=two_channels_differ_only_in_what_changes),
    on_map("compare skips volatile and rclr registers unread", ["1", "3", "-fe_reg_compare", "-"],
           stdin=b"1f 0\n30 1\n31 5\n50 81\n20 0\n", before=ALARM + [["1", "3", "-fe_reg_write", "50", "01"]],
           out=b"\n" + summary(5, 0, 0, 3),
           trace=[opened(1, 3), read_trace(1, 3, 0x50, 0, 0x01), read_trace(1, 3, 0x20, 0, 0), closed(1, 3)]),
    on_map("a volatile field is left out of the diff and its fields", ["1", "3", "-fe_reg_compare", "-"],
           stdin=b"50 80\n", before=[["1", "3", "-fe_reg_write", "50", "01"]],
           out=b"\n" + diff(0x50, 0x80, "01") + fields("PORT_CTRL ENABLE=0->1") + summary(1, 1, 0, 0), status=3),
    on_map("dump does not read an rclr register", ["1", "3", "-fe_reg_dump", "2e", "31"], before=ALARM,
           out=dump_table(0x2E, 0x31, card()).replace(b"0x0030: 00 00", b"0x0030: -- 00"),
           trace=[opened(1, 3), read_trace(1, 3, 0x2E, 0, 0), read_trace(1, 3, 0x2F, 0, 0),
                  read_trace(1, 3, 0x31, 0, 0), closed(1, 3)]),
    on_map("save does not read an rclr register, and stays whole", ["1", "3", "-fe_reg_save", "2f", "30"],
           before=ALARM,
           out=f"# feregtool {VERSION} span 1 chan 3 registers 0x002F-0x0030\n0x002F 0x00\n"
               "# 0x0030 ALARM_LATCH not read: rclr\n".encode(),
           trace=[opened(1, 3), read_trace(1, 3, 0x2F, 0, 0), closed(1, 3)]),
    on_map("read of an rclr register by name reads it", ["1", "3", "-fe_reg_read", "alarm_latch"], before=ALARM,
           out=read_line(0x30, 0x41) + fields("ALARM_LATCH LOS_SEEN=1")),
    on_map("modify writes 0 to a w1c bit outside its mask", ["1", "3", "-fe_reg_modify", "alarm_latch", "80", "80"],
           before=ALARM,
           out=read_line(0x30, 0x41) + fields("ALARM_LATCH LOS_SEEN=1") + write_line(0x30, 0xC0)
               + fields("ALARM_LATCH LOS_SEEN=0"),
           trace=[opened(1, 3), read_trace(1, 3, 0x30, 0, 0x41), write_trace(1, 3, 0x30, 0xC0, 0), closed(1, 3)]),
    on_map("modify of a w1c field clears it on purpose", ["1", "3", "-fe_reg_modify", "ALARM_LATCH.LOS_SEEN", "1"],
           before=ALARM,
           out=read_line(0x30, 0x41) + fields("ALARM_LATCH LOS_SEEN=1") + write_line(0x30, 0x41)
               + fields("ALARM_LATCH LOS_SEEN=1"),
           trace=[opened(1, 3), read_trace(1, 3, 0x30, 0, 0x41), write_trace(1, 3, 0x30, 0x41, 0), closed(1, 3)]),
    # A load never reads a register that a read clears: a masked line would.
    on_map("a masked load line of an rclr register is refused", ["1", "3", "-fe_reg_load", "m.set"],
           files={"m.set": b"20 1\n30 80 80\n"}, before=ALARM, status=2, trace=[],
           err=b"feregtool: m.set:2: ALARM_LATCH (0x0030) is read-clear in fe.map: a masked line would read it\n"),
    on_map("a plain load line of an rclr register is written", ["1", "3", "-fe_reg_load", "m.set"],
           files={"m.set": b"30 80\n"}, before=ALARM,
           out=write_line(0x30, 0x80) + fields("ALARM_LATCH LOS_SEEN=0") + LOADED(1, 1, 0),
           trace=[opened(1, 3), write_trace(1, 3, 0x30, 0x80, 0), closed(1, 3)]),
    # A set restores configuration, never latches: a load writes 0 into
    # every write-1-to-clear bit, inside a line's mask too.
    on_map("a load writes 0 into w1c bits", ["1", "3", "-fe_reg_load", "m.set"],
           files={"m.set": b"60 63\n60 f3 f3\n"}, before=[["1", "3", "-fe_reg_write", "60", "03"]],
           out=write_line(0x60, 0x60) + fields("INT_STATUS LOS_INT=0 AIS_INT=0 INT_ENABLE=6")
               + read_line(0x60, 0x60) + fields("INT_STATUS LOS_INT=0 AIS_INT=0 INT_ENABLE=6")
               + write_line(0x60, 0xF0) + fields("INT_STATUS LOS_INT=0 AIS_INT=0 INT_ENABLE=F") + LOADED(2, 2, 0),
           trace=[opened(1, 3), write_trace(1, 3, 0x60, 0x60, 0), read_trace(1, 3, 0x60, 0, 0x60),
                  write_trace(1, 3, 0x60, 0xF0, 0), closed(1, 3)]),
    on_map("a modify writes a w1c bit under its mask as given", ["1", "3", "-fe_reg_modify", "int_status", "3", "3"],
           before=[["1", "3", "-fe_reg_write", "60", "53"]],
           out=read_line(0x60, 0x53) + fields("INT_STATUS LOS_INT=1 AIS_INT=1 INT_ENABLE=5")
               + write_line(0x60, 0x53) + fields("INT_STATUS LOS_INT=1 AIS_INT=1 INT_ENABLE=5")),
    Case("without a map a load writes the bytes as given", ["1", "3", "-fe_reg_load", "m.set"],
         files={"m.set": b"60 63\n"}, out=write_line(0x60, 0x63),
         trace=[opened(1, 3), write_trace(1, 3, 0x60, 0x63, 0), closed(1, 3)]),
    Case("a saved set with a map loads back", [], check=saved_set_loads_back),
    # A compare never answers for a bit it did not compare.
    Case("a set line whose mask has no bit is refused", ["1", "3", "-fe_reg_compare", "m.set"],
         files={"m.set": b"20 5a\n21 5a 00\n"}, err=set_refused("m.set", "the mask checks no bit", 2),
         status=2, trace=[]),
    on_map("a line whose mask covers only volatile bits is skipped", ["1", "3", "-fe_reg_compare", "m.set"],
           files={"m.set": b"50 80 80\n20 0\n"}, before=[["1", "3", "-fe_reg_write", "50", "00"]],
           out=b"\n" + summary(2, 0, 0, 1),
           trace=[opened(1, 3), read_trace(1, 3, 0x20, 0, 0), closed(1, 3)]),
    on_map("a set that would compare no bit is refused", ["1", "3", "-fe_reg_compare", "m.set"],
           files={"m.set": b"1f 0\n30 1\n50 80 80\n"}, err=set_refused("m.set", "the set compares no bit"),
           status=2, trace=[]),
    on_map("a plain write of a w1c register writes its byte", ["1", "3", "-fe_reg_write", "30", "1"],
           out=write_line(0x30, 1) + fields("ALARM_LATCH LOS_SEEN=1"),
           trace=[opened(1, 3), write_trace(1, 3, 0x30, 1, 0), closed(1, 3)]),
    on_map("a write to a read-only register is refused", ["1", "3", "-fe_reg_write", "error_count", "0"],
           err=read_only("ERROR_COUNT", 0x31), status=2, trace=[]),
    on_map("a modify of a read-only register is refused", ["1", "3", "-fe_reg_modify", "31", "0", "1"],
           err=read_only("ERROR_COUNT", 0x31), status=2, trace=[]),
    on_map("a read-only line at the end of a set leaves the card untouched", ["1", "3", "-fe_reg_load", "lab.set"],
           files={"lab.set": b"20 1\n21 2\n31 0\n"}, err=read_only("ERROR_COUNT", 0x31, "lab.set:3: "), status=2,
           trace=[], after=[(["1", "3", "-fe_reg_read", "20"], read_line(0x20, 0))]),
]

GROUPS = {"disturb": DISTURB_CASES}
