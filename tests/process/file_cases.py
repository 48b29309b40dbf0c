"""Files and what the tool shows of them: a compare's fields under a
line's mask."""

from cases import Case, closed, opened, read_trace
from map_cases import FE_MAP, MAP, fields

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

GROUPS = {"files": FIELD_CASES}
