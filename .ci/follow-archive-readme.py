#!/usr/bin/env python3
"""Follows a Linux release archive's README as its user would, in a folder holding only that
archive and with a home of nothing: every command it shows (the indented lines, and the "$ "
lines of its examples), in order, in one shell, with ~/.local/bin on PATH as after the login
it tells of. Every line must succeed; the install must copy no result file; an example run
must print its eight report lines; and the removal must leave the home empty and the folder as
the unpacking left it.

Usage: .ci/follow-archive-readme.py ARCHIVE [EMULATOR]
  EMULATOR (qemu-aarch64-static, say) starts each run of the program, for an archive of
  another processor.
"""
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tarfile
import tempfile


def readme_of(archive):
    with tarfile.open(archive) as tar:
        member = next(m for m in tar.getmembers() if m.name.endswith("/share/doc/primerange/README.md"))
        return tar.extractfile(member).read().decode()


def commands_of(readme):
    """The README's commands in order, each marked as an example run ("$ ") or not."""
    commands, fenced = [], False
    for line in readme.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        elif fenced and line.startswith("$ "):
            commands.append((True, line[2:]))
        elif not fenced and line.startswith("    ") and line.strip():
            commands.append((False, line[4:]))
    return commands


def emulated(command, emulator):
    """The command with the emulator before the program where a line starts it."""
    words = command.split(" ", 1)
    if emulator and re.fullmatch(r"(.*/)?primerange", words[0]):
        program = words[0] if "/" in words[0] else '"$(command -v primerange)"'
        return " ".join([shlex.quote(emulator), program] + words[1:])
    return command


def script_of(commands, emulator):
    lines = ["set -euo pipefail"]
    for example, command in commands:
        lines.append(f"echo {shlex.quote('+ ' + command)} >&2")
        if example:
            # What the install copied runs here: the result file of the earlier run stayed behind.
            lines.append('test ! -e ~/.local/bin/vorantek30_dos_lumbra.txt || '
                         '{ echo "the install copied the result file" >&2; exit 1; }')
            lines.append(f"report=$({emulated(command, emulator)})")
            lines.append('test "$(printf "%s\\n" "$report" | wc -l)" -eq 8 || '
                         '{ echo "no eight-line report: $report" >&2; exit 1; }')
        else:
            lines.append(emulated(command, emulator))
    return "\n".join(lines) + "\n"


def main():
    archive = pathlib.Path(sys.argv[1]).resolve()
    emulator = sys.argv[2] if len(sys.argv) > 2 else ""
    commands = commands_of(readme_of(archive))
    if not commands:
        sys.exit(f"{archive.name}: its README shows no command")
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch, "downloads")
        home = pathlib.Path(scratch, "home")
        folder.mkdir()
        home.mkdir()
        (folder / archive.name).write_bytes(archive.read_bytes())
        environment = dict(os.environ, HOME=str(home),
                           PATH=f"{home}/.local/bin:{os.environ['PATH']}")
        run = subprocess.run(["bash", "-c", script_of(commands, emulator)], cwd=folder,
                             env=environment, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"{archive.name}: following its README failed:\n{run.stderr}")
        left = sorted(str(p.relative_to(home)) for p in home.rglob("*"))
        if left:
            sys.exit(f"{archive.name}: the README's removal leaves {left} in the home")
        unpacked = archive.name.removesuffix(".tar.gz")
        kept = sorted(p.name for p in folder.iterdir())
        if kept != sorted([archive.name, unpacked]):
            sys.exit(f"{archive.name}: the folder holds {kept} after following the README")
    print(f"{archive.name}: every command of its README works as shown")


if __name__ == "__main__":
    main()
