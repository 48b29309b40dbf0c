#!/usr/bin/env python3
"""Runs the examples of the README (or of the manual page) as a reader
copies them, on the simulated card, and compares what they print.

usage: check_examples.py DOC TOOL

DOC is README.md or man/feregtool.1; TOOL the build's simulated command
(build/default/bin/feregtool-sim).

An example is a literal block (a fenced block of the README, a `.Bd
-literal` display of the manual) that holds lines beginning with `$ `.
Each such line is a shell command; a command line that ends in `|`, `||`,
`&&` or `\\` goes on at the next line, as bash asks for it. The lines
after the command, up to the next `$ ` line or the end of the block, are
exactly what it prints: standard output and standard error as a terminal
shows them, merged in the order they were written, unless the command
line redirects them. The command's output is not a terminal, though (a
pipe, and standard input /dev/null), so that a watch prints its plain
lines. Its exit status is not compared: an example that shows it prints
it (`echo $?`, which sees the status of the command before it in its
block).

The examples run in the document's order, each through bash, on one
fresh simulated card, in a scratch folder laid out as a fresh clone's
top: a copy of examples/, so that `examples/bringup.seq` resolves and a
file that an example writes lands in the scratch folder, never in the
clone. `feregtool` on the PATH is the build's simulated command, whose
messages, which name it feregtool-sim, are read as the card command's
(as tests/process/run_cases.py reads them); `feregtool-sim` runs as
itself, and so does `scripts/feregtool`, which stands for the quick
start's script once it has built its simulated command. The environment
holds PATH, HOME, LC_ALL=C and VELKARO_SIM_DIR (the card, in the scratch
folder), and nothing else but what the example's line sets.

A block that cannot run as copied on the simulated card is marked right
before it, in the README with `<!-- example not run: REASON -->`, in the
manual with `.\\" example not run: REASON`; it is not run, and is named
with its reason. Every other block runs, and one that prints anything
else fails.
"""

import difflib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NOT_RUN = re.compile(r"^(?:<!--|\.\\\")\s*example not run:\s*(.*?)\s*(?:-->)?\s*$")
# A command that bash would read on at the next line.
GOES_ON = re.compile(r"(\|\||&&|\||\\)\s*$")
# The command line calls the card command, whose messages the simulated
# command's stand for.
CALLS_FEREGTOOL = re.compile(r"(?:^|[\s|;&(`])feregtool(?=\s|$)")
SECONDS = 60


class Example:
    def __init__(self, line, command, output, not_run):
        self.line = line  # the line of the document where the command begins
        self.command = command
        self.output = output  # the lines it prints
        self.not_run = not_run  # why it is not run, or None
        self.first = False  # the first command of its block


def blocks_of_readme(text):
    """(line, lines, not_run) of each fenced block."""
    lines = text.split("\n")
    found = []
    index = 0
    while index < len(lines):
        if not lines[index].startswith("```"):
            index += 1
            continue
        start = index
        end = start + 1
        while end < len(lines) and not lines[end].startswith("```"):
            end += 1
        if end == len(lines):
            sys.exit(f"README.md:{start + 1}: a block that is never closed")
        found.append((start + 2, lines[start + 1:end], marked_before(lines, start)))
        index = end + 1
    return found


def marked_before(lines, start):
    """The reason a marker right before the block at start gives, or None."""
    before = start - 1
    while before >= 0 and lines[before].strip() == "":
        before -= 1
    if before < 0:
        return None
    match = NOT_RUN.match(lines[before])
    return match.group(1) if match else None


def roff_text(line):
    """A line of a literal display as the manual shows it."""
    line = line.replace("\\&", "").replace("\\(dq", '"').replace("\\-", "-")
    return line.replace("\\e", "\\")


def blocks_of_manual(text):
    lines = text.split("\n")
    found = []
    index = 0
    while index < len(lines):
        if not lines[index].startswith(".Bd -literal"):
            index += 1
            continue
        start = index
        end = start + 1
        while end < len(lines) and lines[end] != ".Ed":
            end += 1
        if end == len(lines):
            sys.exit(f"{start + 1}: a display that is never closed")
        body = lines[start + 1:end]
        if any(line.startswith(".") and not line.startswith(".\\\"") for line in body):
            # A request inside an example would not show as written.
            if any(line.startswith("$ ") for line in body):
                sys.exit(f"{start + 1}: an example display holds a request")
        found.append((start + 2, [roff_text(line) for line in body], marked_before(lines, start)))
        index = end + 1
    return found


def examples_of(path, blocks):
    examples = []
    problems = []
    for first_line, lines, not_run in blocks:
        if not any(line.startswith("$ ") for line in lines):
            if not_run is not None:
                problems.append(f"{path}:{first_line - 1}: marked \"example not run\", "
                                "but its block holds no command")
            continue
        if not lines[0].startswith("$ "):
            problems.append(f"{path}:{first_line}: the block's output comes before its first command")
            continue
        index = 0
        block = []
        while index < len(lines):
            line_number = first_line + index
            command = lines[index][2:]
            index += 1
            while GOES_ON.search(command) and index < len(lines):
                command += "\n" + lines[index]
                index += 1
            output = []
            while index < len(lines) and not lines[index].startswith("$ "):
                output.append(lines[index])
                index += 1
            block.append(Example(line_number, command, output, not_run))
        block[0].first = True
        examples += block
    return examples, problems


def as_written(text):
    """The simulated command's output as the card command's: its name in
    its messages' prefix, its version line, the pointer to its help and
    the word that is no option of it."""
    text = re.sub(r"(?m)^feregtool-sim(: | (?=[0-9]))", r"feregtool\1", text)
    text = text.replace("an option of feregtool-sim;", "an option of feregtool;")
    return text.replace("see feregtool-sim --help", "see feregtool --help")


def scratch_folder(tool):
    """A folder holding the fresh clone's top (a copy of examples/ and the
    quick start's script), the PATH's commands and the card."""
    root = tempfile.mkdtemp(prefix="feregtool-examples-")
    top = os.path.join(root, "clone")
    os.mkdir(top)
    shutil.copytree(os.path.join(TOP, "examples"), os.path.join(top, "examples"))
    tool = os.path.abspath(tool)
    os.mkdir(os.path.join(top, "scripts"))
    stand_in(os.path.join(top, "scripts", "feregtool"),
             'cd "$(dirname "$0")/.." && exec "%s" "$@"' % tool)
    commands = os.path.join(root, "bin")
    os.mkdir(commands)
    for name in ("feregtool", "feregtool-sim"):
        stand_in(os.path.join(commands, name), 'exec "%s" "$@"' % tool)
    return root, top, commands


def stand_in(path, line):
    with open(path, "w") as script:
        script.write("#!/bin/bash\n" + line + "\n")
    os.chmod(path, 0o755)


def run(example, top, environment, status):
    """What the command prints, both streams merged, and its status."""
    process = subprocess.Popen(["bash", "-c", f"(exit {status}); {example.command}"], cwd=top,
                               env=environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               start_new_session=True)
    try:
        out, _ = process.communicate(timeout=SECONDS)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, _ = process.communicate()
        return out.decode("utf-8", "replace") + f"[still running after {SECONDS} s: ended]\n", -1
    return out.decode("utf-8", "replace"), process.returncode


def shown(lines):
    """Lines with their ends made visible, as blanks at an end matter."""
    return [line + "|" for line in lines]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    document, tool = sys.argv[1], sys.argv[2]
    name = os.path.relpath(os.path.abspath(document), TOP)
    with open(document, encoding="utf-8") as file:
        text = file.read()
    blocks = blocks_of_manual(text) if document.endswith(".1") else blocks_of_readme(text)
    examples, problems = examples_of(name, blocks)
    for problem in problems:
        print(problem)

    root, top, commands = scratch_folder(tool)
    environment = {"PATH": commands + ":/usr/local/bin:/usr/bin:/bin", "HOME": root,
                   "LC_ALL": "C", "VELKARO_SIM_DIR": os.path.join(root, "card")}
    passed = failed = not_run = 0
    status = 0
    try:
        for example in examples:
            where = f"{name}:{example.line}: $ " + example.command.replace("\n", "\n" + " " * 9)
            if example.not_run is not None:
                print(f"not run  {where}\n         ({example.not_run})")
                not_run += 1
                continue
            if example.first:
                status = 0
            out, status = run(example, top, environment, status)
            if CALLS_FEREGTOOL.search(example.command):
                out = as_written(out)
            expected = "".join(line + "\n" for line in example.output)
            if out == expected:
                print(f"ok       {where}")
                passed += 1
                continue
            print(f"FAILED   {where}")
            diff = difflib.unified_diff(shown(expected.split("\n")), shown(out.split("\n")),
                                       "shown", "printed", lineterm="", n=2)
            print("\n".join("         " + line for line in diff))
            failed += 1
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if passed + failed == 0:
        problems.append("no example to run")
        print(f"{name}: no example to run")
    print(f"{name}: {passed} passed, {failed} failed, {not_run} skipped")
    return 1 if failed or problems else 0


if __name__ == "__main__":
    sys.exit(main())
