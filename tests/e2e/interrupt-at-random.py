#!/usr/bin/env python3
"""A check, never run in CI: Ctrl+C at random moments of whole runs, the save's own included.

Usage: tests/e2e/interrupt-at-random.py [--runs N] [--seed S] BUILD [FIRST LAST]

Runs BUILD once on FIRST..LAST (the whole range unless told) to learn the complete result file
and how long a run takes, then N times (20 unless told) over an old result file, each time
sending SIGINT at a random moment: most spread over the whole run, some just after the elapsed
line, when only the save is left. For each it prints the moment, how long the program took to
end after the signal, and what stood afterwards: the old file or the complete new one (its
numbered lines those of the first run, its last line an elapsed line); anything else, or any
other file left in the directory, is a failure, and so is an end later than 0.2 s after the
signal outside the naming and moving of the new file.
"""

import argparse
import hashlib
import os
import pty
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

RESULT = "vorantek30_dos_lumbra.txt"
OLD = b"1: 2\r\n2: 3\r\nold result file of an earlier run\r\n"
ELAPSED_LINE = re.compile(rb"\d+ h elapsed run time is: \d\d\D\d\d\D\d{3}\r\n\Z")
LONGEST_END = 0.2


def numbered_lines_hash(path: Path) -> str:
    """The SHA-256 of the file without its last line, which must be an elapsed line."""
    with open(path, "rb") as result:
        result.seek(max(os.path.getsize(path) - 64, 0))
        tail = result.read()
        cut = os.path.getsize(path) - len(tail) + tail.rstrip(b"\r\n").rfind(b"\n") + 1
        if not ELAPSED_LINE.search(tail[tail.rstrip(b"\r\n").rfind(b"\n") + 1:]):
            return "no elapsed line"
        result.seek(0)
        digest = hashlib.sha256()
        left = cut
        while left > 0:
            block = result.read(min(left, 1 << 24))
            digest.update(block)
            left -= len(block)
        return digest.hexdigest()


def run(binary: Path, args: list, place: Path, interrupt_at=None, after_elapsed=None) -> dict:
    leader, follower = pty.openpty()
    start = time.monotonic()
    process = subprocess.Popen([str(binary), *args], stdout=follower, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, cwd=place)
    os.close(follower)
    os.set_blocking(leader, False)
    output, sent, elapsed_at = b"", None, None
    while process.poll() is None:
        try:
            output += os.read(leader, 65536)
        except (BlockingIOError, OSError):
            pass
        now = time.monotonic()
        if elapsed_at is None and b"elapsed run time" in output:
            elapsed_at = now
        due = (interrupt_at is not None and now - start >= interrupt_at) or (
            after_elapsed is not None and elapsed_at is not None and
            now - elapsed_at >= after_elapsed)
        if sent is None and due:
            process.send_signal(signal.SIGINT)
            sent = now
        time.sleep(0.0005)
    end = time.monotonic()
    os.close(leader)
    return {"status": process.returncode, "wall": end - start, "start": start,
            "sent": sent, "end": end, "elapsed at": elapsed_at}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("build", type=Path)
    parser.add_argument("range", nargs="*", default=["0", "2147483647"])
    options = parser.parse_args()
    randomness = random.Random(options.seed)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="primerange-interrupt-") as scratch:
        place = Path(scratch)
        binary = place / options.build.name
        shutil.copy2(options.build, binary)
        reference = run(binary, options.range, place)
        complete = numbered_lines_hash(place / RESULT)
        print(f"a complete run: {reference['wall']:.2f} s, the save after the elapsed line "
              f"{reference['end'] - reference['elapsed at']:.3f} s")
        for index in range(options.runs):
            (place / RESULT).write_bytes(OLD)
            if index % 4 == 3:
                after = randomness.uniform(0, reference["end"] - reference["elapsed at"])
                outcome = run(binary, options.range, place, after_elapsed=after)
                moment = f"{after:.3f} s after the elapsed line"
            else:
                at = randomness.uniform(0, reference["wall"])
                outcome = run(binary, options.range, place, interrupt_at=at)
                moment = f"at {at:.2f} s"
            left = sorted(name for name in os.listdir(place) if name not in (RESULT, binary.name))
            content = (place / RESULT).read_bytes() if (place / RESULT).stat().st_size < 1000 \
                else None
            if content == OLD:
                stood = "the old file"
            elif numbered_lines_hash(place / RESULT) == complete:
                stood = "the complete new file"
            else:
                stood = "A DAMAGED FILE"
            took = None if outcome["sent"] is None else outcome["end"] - outcome["sent"]
            late = took is not None and took > LONGEST_END and stood != "the complete new file"
            bad = (stood == "A DAMAGED FILE" or bool(left) or late or
                   (took is None and stood != "the complete new file"))
            failures += bool(bad)
            print(f"{'FAILED' if bad else 'ok'}  Ctrl+C {moment}: ended "
                  f"{'before it came' if took is None else f'{took * 1000:.1f} ms after it'}, "
                  f"status {outcome['status']}, {stood}" + (f", left {left}" if left else ""))
    print(f"{options.runs - failures} of {options.runs} interruptions as they should be")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
