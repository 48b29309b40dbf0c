"""The JSON Schema and the text check of json_check hold each object to
what the tool prints: a plan to its operation's operands, no more and no
fewer, and a change's at to three decimals. Objects that the tool never
prints must be refused, or the check of every case's lines proves nothing.
usage: check_schema.py"""

import json
import sys

import json_check

PLAN = '{"type":"plan","step":1,'

# (what, the line, whether it passes)
CASES = [
    ("a read's plan, named, in a sequence", PLAN + '"operation":"-fe_reg_read","reg":31,"name":"LINE_STATUS","line":2}', True),
    ("a write's plan", PLAN + '"operation":"-fe_reg_write","reg":32,"value":1}', True),
    ("a dump's plan", PLAN + '"operation":"-fe_reg_dump","first":0,"last":255}', True),
    ("a modify's plan", PLAN + '"operation":"-fe_reg_modify","reg":32,"value":2,"mask":3}', True),
    ("a save's plan", PLAN + '"operation":"-fe_reg_save","first":0,"last":15}', True),
    ("a compare's plan", PLAN + '"operation":"-fe_reg_compare","file":"a.set","registers":3}', True),
    ("a load's plan", PLAN + '"operation":"-fe_reg_load","file":"a.set","registers":3}', True),
    ("a verify's plan", PLAN + '"operation":"-fe_reg_verify","reg":48,"value":0,"mask":1}', True),
    ("a wait's plan", PLAN + '"operation":"-fe_reg_wait","reg":31,"value":0,"mask":128,'
     '"timeout_ms":5000,"interval_ms":10}', True),
    ("a watch's plan", PLAN + '"operation":"-fe_reg_watch","first":31,"last":48,'
     '"duration_ms":0,"interval_ms":100}', True),
    ("a read's plan with a value", PLAN + '"operation":"-fe_reg_read","reg":31,"value":1}', False),
    ("a write's plan without its value", PLAN + '"operation":"-fe_reg_write","reg":32}', False),
    ("a dump's plan with reg for first", PLAN + '"operation":"-fe_reg_dump","reg":0,"last":255}', False),
    ("a range's plan with a name", PLAN + '"operation":"-fe_reg_save","first":0,"last":15,"name":"X"}', False),
    ("a modify's plan without its mask", PLAN + '"operation":"-fe_reg_modify","reg":32,"value":2}', False),
    ("a compare's plan without the set's registers", PLAN + '"operation":"-fe_reg_compare","file":"a.set"}', False),
    ("a load's plan with a register", PLAN + '"operation":"-fe_reg_load","file":"a.set","registers":3,"reg":1}', False),
    ("a verify's plan with a timeout", PLAN + '"operation":"-fe_reg_verify","reg":48,"value":0,"mask":1,'
     '"timeout_ms":5}', False),
    ("a wait's plan without its interval", PLAN + '"operation":"-fe_reg_wait","reg":31,"value":0,"mask":128,'
     '"timeout_ms":5000}', False),
    ("a watch's plan with a timeout for its duration", PLAN + '"operation":"-fe_reg_watch","first":31,"last":48,'
     '"timeout_ms":0,"interval_ms":100}', False),
    ("a change at 12.345", '{"type":"change","reg":31,"old":0,"new":128,"at":12.345}', True),
    ("a change at 0.100, named", '{"type":"change","reg":31,"old":0,"new":128,"at":0.100,"name":"LINE_STATUS"}',
     True),
    ("a change at 0.1", '{"type":"change","reg":31,"old":0,"new":128,"at":0.1}', False),
    ("a change at 12", '{"type":"change","reg":31,"old":0,"new":128,"at":12}', False),
    ("a change at 12.3450", '{"type":"change","reg":31,"old":0,"new":128,"at":12.3450}', False),
    ("a change at 1.5e3", '{"type":"change","reg":31,"old":0,"new":128,"at":1.5e3}', False),
    ("a sequence stopped", '{"type":"stopped","line":4,"done":2,"steps":4}', True),
    ("a command interrupted", '{"type":"stopped","operation":"-fe_reg_load","reg":37,"done":5,"registers":256}',
     True),
    ("a stop that mixes a sequence's keys with a command's",
     '{"type":"stopped","line":4,"done":2,"steps":4,"registers":256}', False),
    ("a wait interrupted before its first read",
     '{"type":"stopped","operation":"-fe_reg_wait","reg":31,"done":0,"registers":1}', True),
    ("a watch said interrupted by a stopped object",
     '{"type":"stopped","operation":"-fe_reg_watch","reg":31,"done":0,"registers":1}', False),
    ("a read over channels", '{"type":"read","span":1,"chan":2,"reg":31,"data":0}', True),
    ("a read with a span and no channel", '{"type":"read","span":1,"reg":31,"data":0}', False),
    ("the counts of a run over channels", '{"type":"channels","channels":3,"done":2,"failed":1,"unexpected":0}', True),
    ("channels' counts without the failed", '{"type":"channels","channels":3,"done":2,"unexpected":0}', False),
    ("a diff across channels' range", '{"type":"channel_diff","first":0,"last":255,"channels":4,"differ":1}', True),
    ("a register that differs across channels, each as it went",
     '{"type":"diff","reg":31,"name":"LINE_STATUS","channels":[{"span":1,"chan":1,"data":0},'
     '{"span":1,"chan":2,"error":-5},{"span":1,"chan":3,"opened":false}]}', True),
    ("a channel of a diff with no byte and no reason", '{"type":"diff","reg":31,"channels":[{"span":1,"chan":1}]}',
     False),
    ("a channel of a diff with a byte and an error",
     '{"type":"diff","reg":31,"channels":[{"span":1,"chan":1,"data":0,"error":-5}]}', False),
    ("a backup", '{"type":"backup","file":"b.set","registers":3}', True),
    ("a backup over channels", '{"type":"backup","span":1,"chan":3,"file":"b1-3.set","registers":3}', True),
    ("a backup without its count", '{"type":"backup","file":"b.set"}', False),
    ("a backup's plan", '{"type":"plan","operation":"backup","file":"b.set","registers":1}', True),
    ("a backup's plan with a step", '{"type":"plan","step":1,"operation":"backup","file":"b.set","registers":1}',
     False),
    ("a register with its reset value", '{"type":"register","reg":32,"data":2,"name":"EQ_CTRL","reset":1}', True),
    ("a reset value past a byte", '{"type":"register","reg":32,"data":2,"reset":256}', False),
    ("a diff that mixes a compare's keys with the channels'",
     '{"type":"diff","reg":31,"file":0,"channels":[{"span":1,"chan":1,"data":0}]}', False),
]


def main():
    passed = failed = 0
    for what, line, passes in CASES:
        o = json.loads(line)
        problems = [e.message for e in json_check.validator().iter_errors(o)]
        problems += json_check.text_problems(o, line)
        if (not problems) == passes:
            passed += 1
            print(f"ok   {what}: {'passes' if passes else 'refused'}")
        else:
            failed += 1
            print(f"FAIL {what}: {'refused: ' + '; '.join(problems) if problems else 'passes'}")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
