"""--json: the objects byte for byte, as a program reads them, for each kind
of result; every other case runs once more with --json as well (see
json_check), which compares what the objects say with the text."""

from cases import (Case, closed, open_refused, opened, read_trace, refusal, usage, wider, write_trace)
from map_cases import FE_MAP, MAP

STATUS_82 = [["1", "3", "-fe_reg_write", "1f", "82"]]


def lines(*objects):
    return "".join(o + "\n" for o in objects).encode()


def on_map(name, args, **kw):
    files = {"fe.map": FE_MAP}
    files.update(kw.pop("files", {}))
    return Case(name, ["--json"] + MAP + args, files=files, **kw)


JSON_CASES = [
    Case("a read", ["--json", "1", "3", "-fe_reg_read", "1f"], before=STATUS_82,
         out=lines('{"type":"read","reg":31,"data":130}'),
         trace=[opened(1, 3), read_trace(1, 3, 0x1F, 0, 0x82), closed(1, 3)]),
    on_map("a read with the map: its name, and its fields by their values' names", ["1", "3", "-fe_reg_read", "line_status"],
           before=STATUS_82,
           out=lines('{"type":"read","reg":31,"data":130,"name":"LINE_STATUS","fields":{"LOS":1,"AIS":0,"CODE":"b8zs"}}')),
    Case("a write: the value as given, the byte written", ["--json", "1", "3", "-fe_reg_write", "20", "1ff"],
         out=lines('{"type":"write","reg":32,"value":511,"data":255}'), err=wider(0x1FF),
         trace=[opened(1, 3), write_trace(1, 3, 0x20, 0xFF, 0), closed(1, 3)]),
    Case("a read that failed: its object holds the library's status", ["--json", "1", "3", "-fe_reg_read", "1f"],
         env={"VELKARO_SIM_READ_STATUS": "-5"}, out=lines('{"type":"read","reg":31,"error":-5}'),
         err=b"Error, velkaro_fe_reg_read failed -5\n", status=1),
    Case("a write that failed", ["--json", "1", "3", "-fe_reg_write", "20", "1"],
         env={"VELKARO_SIM_WRITE_STATUS": "-5"}, out=lines('{"type":"write","reg":32,"value":1,"data":1,"error":-5}'),
         err=b"Error, velkaro_fe_reg_write failed -5\n", status=1),
    Case("an open that failed", ["--json", "1", "3", "-fe_reg_read", "1f"], env={"VELKARO_SIM_FAIL_OPEN": "-1"},
         out=lines('{"type":"error","function":"open","span":1,"chan":3}'),
         err=b"Failed to open file descriptor\n" + open_refused(), status=1),
    on_map("a dump: the read-clear register not read, names where the map has them", ["1", "3", "-fe_reg_dump", "2f", "31"],
           out=lines('{"type":"read","reg":47,"data":0}',
                     '{"type":"read","reg":48,"skipped":"rclr","name":"ALARM_LATCH"}',
                     '{"type":"read","reg":49,"data":0,"name":"ERROR_COUNT"}')),
    Case("a verify that does not match", ["--json", "1", "3", "-fe_reg_verify", "1f", "0", "80"], before=STATUS_82,
         out=lines('{"type":"read","reg":31,"data":130}',
                   '{"type":"verify","reg":31,"data":130,"expected":0,"mask":128,"match":false}'),
         err=b"Error, verify Reg=0x001F Data=82 Expected=00 Mask=80\n", status=3),
    Case("a compare: each difference, then the counts", ["--json", "1", "3", "-fe_reg_compare", "a.set"],
         before=STATUS_82 + [["1", "3", "-fe_reg_write", "20", "ff"]], files={"a.set": b"1f 80\n20 00 f0\n21 00\n"},
         out=lines('{"type":"diff","reg":31,"file":128,"card":130,"mask":255}',
                   '{"type":"diff","reg":32,"file":0,"card":255,"mask":240}',
                   '{"type":"compare","registers":3,"differ":2,"unread":0,"skipped":0}'),
         status=3),
    on_map("a load with the map: latches written as 0, then the counts", ["1", "3", "-fe_reg_load", "l.set"],
           before=[["1", "3", "-fe_reg_write", "20", "ff"]], files={"l.set": b"20 1 3\n60 ff\n"},
           out=lines('{"type":"read","reg":32,"data":255,"name":"EQ_CTRL","fields":{"LOOP":1,"EQ":3}}',
                     '{"type":"write","reg":32,"value":253,"data":253,"name":"EQ_CTRL","fields":{"LOOP":1,"EQ":"medium"}}',
                     '{"type":"write","reg":96,"value":252,"data":252,"name":"INT_STATUS",'
                     '"fields":{"LOS_INT":0,"AIS_INT":0,"INT_ENABLE":15}}',
                     '{"type":"load","registers":2,"written":2,"skipped":0}')),
    Case("a sequence: each object names its step, and a stopped run says where",
         ["--json", "1", "3", "-fe_reg_run", "r.seq"], before=STATUS_82,
         files={"r.seq": b"-fe_reg_read 1f\n-fe_reg_verify 20 1\n-fe_reg_read 20\n"},
         out=lines('{"type":"read","step":1,"reg":31,"data":130}',
                   '{"type":"read","step":2,"reg":32,"data":0}',
                   '{"type":"verify","step":2,"reg":32,"data":0,"expected":1,"mask":255,"match":false}',
                   '{"type":"stopped","line":2,"done":1,"steps":3}'),
         err=b"Error, verify Reg=0x0020 Data=00 Expected=01 Mask=FF\nError, run stopped at r.seq:2, 1 of 3 steps done\n",
         status=3),
    on_map("a dry run: the plan, a step of one register named", ["--dry-run", "1", "3", "-fe_reg_run", "r.seq"],
           files={"r.seq": b"-fe_reg_modify eq_ctrl.eq long\n-fe_reg_dump 1f 20\n"},
           out=lines('{"type":"plan","step":1,"operation":"-fe_reg_modify","reg":32,"value":2,"mask":3,'
                     '"name":"EQ_CTRL","line":1}',
                     '{"type":"plan","step":2,"operation":"-fe_reg_dump","first":31,"last":32,"line":2}'),
           trace=[]),
    # A path may hold any byte but NUL: JSON shows a control byte, and a byte
    # that is not UTF-8, as \u00XX.
    Case("a file's name escaped", ["--json", "--dry-run", "1", "3", "-fe_reg_compare", "a\x01\"\\\udcff.set"],
         files={"a\x01\"\\\udcff.set": b"20 1\n"},
         out=lines('{"type":"plan","step":1,"operation":"-fe_reg_compare","file":"a\\u0001\\"\\\\\\u00FF.set",'
                   '"registers":1}'),
         trace=[], needs=("posix",)),
    on_map("a set decoded: one object a line, its mask where it has one", ["--decode", "-"], stdin=b"1f 82\n20 02 03\n",
           out=lines('{"type":"register","reg":31,"data":130,"name":"LINE_STATUS","fields":{"LOS":1,"AIS":0,"CODE":"b8zs"}}',
                     '{"type":"register","reg":32,"data":2,"mask":3,"name":"EQ_CTRL","fields":{"EQ":"long"},"reset":1}'),
           trace=[]),
    # A refused command line: the object for a program, the reason and the
    # usage for a person.
    usage("--json after the span", ["1", "3", "-fe_reg_read", "1f", "--json"],
          refusal('"--json" is an option, which goes before the span')),
    Case("a command line refused, with --json", ["--json", "1", "3", "-fe_reg_read", "g"],
         out=lines('{"type":"refused"}'),
         err=b"\nUsage: feregtool  span chan -fe_reg_read/-fe_reg_write value \n"
         + refusal('register "g" is not a hexadecimal number; a register\'s name needs --map MAP'), status=2,
         trace=[]),
]

GROUPS = {"json": JSON_CASES}
