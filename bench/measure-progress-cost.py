#!/usr/bin/env python3
"""What the progress line costs a whole run: the same range run with standard error on a
pseudo-terminal (the line drawn, the terminal read as a person's window would be) and with
standard error a file (nothing drawn), interleaved, and the medians of the scan's own elapsed
time and of the wall time printed side by side.

Usage: bench/measure-progress-cost.py PATH/TO/primerange FIRST LAST [REPETITIONS]
"""

import os
import pty
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ELAPSED = re.compile(rb"(\d+) h elapsed run time is: (\d\d):(\d\d):(\d\d\d)")


def scan_seconds(stdout: bytes) -> float:
    hours, minutes, seconds, milliseconds = map(int, ELAPSED.search(stdout).groups())
    return hours * 3600 + minutes * 60 + seconds + milliseconds / 1000


def run(executable: str, args: list, on_terminal: bool, scratch: str) -> tuple:
    """(scan seconds, wall seconds, bytes standard error got) of one run."""
    if on_terminal:
        leader, follower = pty.openpty()
        received = bytearray()

        def drain():
            while True:
                try:
                    chunk = os.read(leader, 4096)
                except OSError:
                    return
                if not chunk:
                    return
                received.extend(chunk)
        reader = threading.Thread(target=drain, daemon=True)
        reader.start()
        stderr = follower
    else:
        stderr = open(os.path.join(scratch, "stderr"), "wb")
    start = time.monotonic()
    completed = subprocess.run([executable, *args], stdout=subprocess.PIPE, stderr=stderr,
                               check=True)
    wall = time.monotonic() - start
    if on_terminal:
        os.close(follower)
        reader.join(5)
        os.close(leader)
        got = len(received)
    else:
        stderr.close()
        got = os.path.getsize(os.path.join(scratch, "stderr"))
    return scan_seconds(completed.stdout), wall, got


def main() -> int:
    if len(sys.argv) not in (4, 5):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    binary, first, last = sys.argv[1:4]
    repetitions = int(sys.argv[4]) if len(sys.argv) == 5 else 5
    with tempfile.TemporaryDirectory(prefix="primerange-progress-") as scratch:
        executable = os.path.join(scratch, "primerange")
        shutil.copyfile(binary, executable)
        os.chmod(executable, 0o755)
        results = {True: [], False: []}
        for _ in range(repetitions):
            for on_terminal in (True, False):
                results[on_terminal].append(run(executable, [first, last], on_terminal, scratch))
    print(f"{first} to {last}, medians of {repetitions} interleaved runs")
    print("| standard error | scan time (least to most) | wall time | bytes drawn |")
    print("|---|---|---|---|")
    for on_terminal, label in ((True, "a terminal"), (False, "a file")):
        scans, walls, drawn = zip(*results[on_terminal])
        print(f"| {label} | {statistics.median(scans):.3f} s ({min(scans):.3f} to "
              f"{max(scans):.3f}) | {statistics.median(walls):.3f} s "
              f"| {statistics.median(drawn):.0f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
