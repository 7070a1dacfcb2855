#!/usr/bin/env python3
"""A benchmark, never run in CI: whole runs of two builds side by side, alternated round by round.

Usage: bench/measure-whole-runs.py [--rounds N] [--pin CPU] FIRST LAST BUILD [BUILD...]

Each round runs every build once on FIRST..LAST, each in a fresh directory of its own (a build
writes its result file beside itself), with standard output a pseudo-terminal so that every line
arrives as it is written. For each build it prints the medians over the rounds of: the whole
run's wall time, the scan (the elapsed line's own figure), the time from the elapsed line's
arrival to the process's end (what the save costs after the scan), CPU time and peak memory; and
whether every result file, less its elapsed line, had the same SHA-256. --pin runs the builds on
that one processor (taskset), for a run on one processor against one on every processor.
"""

import argparse
import hashlib
import os
import pty
import re
import shutil
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

RESULT = "vorantek30_dos_lumbra.txt"
ELAPSED = re.compile(rb"(\d+) h elapsed run time is: (\d\d)\D(\d\d)\D(\d{3})")


def run_once(binary: Path, first: str, last: str, pin) -> dict:
    with tempfile.TemporaryDirectory(prefix="primerange-measure-", dir=os.environ.get("TMPDIR")) as place:
        copy = Path(place) / binary.name
        shutil.copy2(binary, copy)
        # /usr/bin/time measures the program alone: a child of this script would count the
        # script's own memory from before it started the program.
        usage_file = Path(place) / "usage"
        command = (["/usr/bin/time", "-f", "%e %U %S %M", "-o", str(usage_file)] +
                   ([] if pin is None else ["taskset", "-c", str(pin)]) +
                   [str(copy), first, last])
        leader, follower = pty.openpty()
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=follower, stderr=subprocess.DEVNULL,
                                   stdin=subprocess.DEVNULL)
        os.close(follower)
        output, elapsed_seen = b"", None
        while True:
            try:
                chunk = os.read(leader, 65536)
            except OSError:
                break
            if not chunk:
                break
            output += chunk
            if elapsed_seen is None and ELAPSED.search(output):
                elapsed_seen = time.monotonic()
        status = process.wait()
        end = time.monotonic()
        os.close(leader)
        if status != 0:
            raise RuntimeError(f"{binary} ended with status {status}: {output!r}")
        hours, minutes, seconds, millis = (int(x) for x in ELAPSED.search(output).groups())
        _, user, system, peak_kib = usage_file.read_text().split()
        digest = hashlib.sha256()
        with open(Path(place) / RESULT, "rb") as result:
            previous = b""
            for block in iter(lambda: result.read(1 << 24), b""):
                digest.update(previous)
                previous = block
            digest.update(previous[:previous.rstrip(b"\r\n").rfind(b"\n") + 1])
        return {
            "wall": end - start,
            "scan": hours * 3600 + minutes * 60 + seconds + millis / 1000,
            "after scan": end - elapsed_seen,
            "cpu": float(user) + float(system),
            "peak MiB": int(peak_kib) / 1024,
            "hash": digest.hexdigest(),
        }


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--pin", type=int)
    parser.add_argument("first")
    parser.add_argument("last")
    parser.add_argument("builds", nargs="+", type=Path)
    options = parser.parse_args()
    runs = {build: [] for build in options.builds}
    for _ in range(options.rounds):
        for build in options.builds:
            runs[build].append(run_once(build, options.first, options.last, options.pin))
    hashes = {run["hash"] for results in runs.values() for run in results}
    print(f"{options.first}..{options.last}, {options.rounds} rounds"
          + ("" if options.pin is None else f", on processor {options.pin}"))
    for build, results in runs.items():
        medians = {key: statistics.median(run[key] for run in results)
                   for key in ("wall", "scan", "after scan", "cpu", "peak MiB")}
        walls = sorted(run["wall"] for run in results)
        print(f"{build}: wall {medians['wall']:.3f} s ({walls[0]:.3f} to {walls[-1]:.3f}), "
              f"scan {medians['scan']:.3f} s, after the scan {medians['after scan']:.3f} s, "
              f"CPU {medians['cpu']:.2f} s, peak {medians['peak MiB']:.1f} MiB")
    print("result files identical" if len(hashes) == 1 else f"result files DIFFER: {hashes}")


if __name__ == "__main__":
    main()
