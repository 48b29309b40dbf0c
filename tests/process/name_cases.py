"""File and folder names beyond ASCII, as engineers' folders carry them
(C:\\Users\\张伟): a set and a map opened by such a path, a missing one
named as typed, and the simulated card's state folder and trace there. On
Windows the tool takes them as the system gives them, in UTF-16."""

import os

from cases import Case, read_line, set_refused
from map_cases import FE_MAP, fields

# Under wine, the names reach the program through the locale's encoding.
UTF8 = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


def in_folder(name):
    return lambda work: os.makedirs(os.path.join(work, name), exist_ok=True)


def traced_there(work):
    trace = os.path.join(work, "张伟", "跟踪.log")
    if not os.path.isfile(trace):
        return [f"no trace at {trace}: {os.listdir(os.path.join(work, '张伟'))}"]
    with open(trace, "rb") as f:
        lines = f.read().replace(b"\r\n", b"\n").decode().splitlines()
    if len(lines) != 3 or not lines[1].startswith("fe_reg_write fd=2 reg=0x00000020 data=0x5A -> 0"):
        return [f"trace: {lines}"]
    if not os.path.isdir(os.path.join(work, "张伟", "状态")):
        return ["no state folder 张伟/状态"]
    return []


NAME_CASES = [
    Case("a set whose name is not ASCII", ["1", "3", "-fe_reg_compare", "日本.set"], env=UTF8,
         files={"日本.set": b"20 5a\n"}, out=b"\nFE DIFF Reg=0x0020 File=5A Card=00\nFE COMPARE Registers=1 Differ=1 Unread=0\n",
         status=3),
    Case("a map in a folder whose name is not ASCII", ["--map", "张伟/地图.map", "1", "3", "-fe_reg_read", "eq_ctrl"],
         env=UTF8, prepare=in_folder("张伟"), files={"张伟/地图.map": FE_MAP},
         out=read_line(0x20, 0) + fields("EQ_CTRL LOOP=0 EQ=short")),
    Case("a missing set named as typed", ["1", "3", "-fe_reg_load", "無い.set"], env=UTF8,
         err=set_refused("無い.set", "No such file or directory"), status=2, trace=[]),
    Case("a missing map named as typed", ["--map", "張偉.map", "1", "3", "-fe_reg_read", "1f"], env=UTF8,
         err=set_refused("張偉.map", "No such file or directory"), status=2, trace=[]),
    Case("the simulated card's folder and trace where the names are not ASCII", ["1", "3", "-fe_reg_write", "20", "5a"],
         env=dict(UTF8, VELKARO_SIM_DIR="{work}/张伟/状态", VELKARO_SIM_TRACE="{work}/张伟/跟踪.log"),
         prepare=in_folder("张伟"), out=b"\nFE WRITE Reg=0x0020 Data=5A\n", verify=traced_there),
]

GROUPS = {"names": NAME_CASES}
