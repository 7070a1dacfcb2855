"""End-to-end cases of the Windows build of primerange, run under Wine: the case tables of the
Linux build, skipping what has no meaning on Windows, then the cases only Windows has (command
lines the program splits itself, result files that are read-only or held open by another
program, paths in the OEM code page, report offsets within the executable's code, processor
failures). Each run copies the real executable
into a fresh directory and compares its stdout, stderr, exit status and files byte for byte.

Usage: primerange_windows_e2e.py --executable PATH --probe PATH --launcher PATH --group NAME
           --runner COMMAND...
       primerange_windows_e2e.py --list-groups
The runner is the command that runs a Windows program (CMake's cross-compiling emulator).
Exit status 0 when every case of the group passes, 1 on a failure, 77 when none could run.
"""

import argparse
import dataclasses
import re
import sys
from pathlib import Path
from typing import Optional

from platform_wine import CommandLine, WineLaunch, WinePlatform
from portable_executable import read_image

import e2e_harness as harness
import primerange_e2e as linux
from e2e_harness import BROKEN_PIPE, CLOSED, FILE, SHARED_FILE, Case, Expect, Field, Ref
from primerange_e2e import (BANNER, NOTHING, OLD_RESULT, RESULT, TEN_TO_20,
                            UP_TO_ELAPSED_10_TO_20, accepted, cannot_create, complete, console,
                            failing, failure, line, not_an_integer, result_file)

# Cases of the Linux tables that the platform cannot tell from their launch alone to have no
# meaning on Windows.
NOT_ON_WINDOWS = {
    "root replaces a read-only file and keeps its mode":
        "a read-only file stops every user on Windows (see result_files)",
    "an existing file keeps even an unusual mode: mode 0604": "file modes are no Windows notion",
    "an existing file of another owner keeps its owner": "file owners are no Windows notion",
}


def on_windows(cases: list) -> list:
    """The cases, those of NOT_ON_WINDOWS marked to be skipped with their reason."""
    marked = []
    for case in cases:
        reason = NOT_ON_WINDOWS.get(case.name)
        if reason is not None:
            case = dataclasses.replace(
                case, launch=WineLaunch(**dataclasses.asdict(case.launch), unsupported=reason))
        marked.append(case)
    return marked


def ran(name: str, tail: bytes, first: int, last: int) -> Case:
    """A complete run whose command line after the program's name is tail."""
    return complete(name, CommandLine(tail), first, last, accepted(first, last))


COMMAND_LINES = [
    ran("a lone pair of double quotes before 10 and 20 is skipped", b' "" 10 20', 10, 20),
    ran("pairs of double quotes between the arguments are skipped", b' 10 "" "" 20', 10, 20),
    ran("a pair of double quotes right before the digits adds nothing", b' ""10 20', 10, 20),
    ran("1, then 00 in double quotes, then 0 is 1000", b' 1"00"0 1010', 1000, 1010),
    ran("the banner's call: 1000 and 5000 in double quotes", b' "1000" "5000"', 1000, 5000),
    ran("a leading blank inside double quotes converts", b' " 42" 50', 42, 50),
    ran("quoted sections may follow each other", b' "1""0" 20', 10, 20),
    ran("tabs and other control bytes separate arguments", b'\t10\x0b\x1f20', 10, 20),
] + [
    failing(name, CommandLine(tail), BANNER, not_an_integer(text)) for name, tail, text in [
        ("a double quote never closed takes the rest of the command line", b' "10 20',
         b"10 20"),
        ("a trailing blank inside double quotes fails", b' "42 " 50', b"42 "),
        ("a blank between sign and digits, in double quotes, fails", b' "- 42" 50', b"- 42"),
        ("a tab inside double quotes is no leading blank", b' "\t42" 50', b"\t42"),
        ("a quoted blank inside an argument stays in it", b' 1" "2 20', b"1 2"),
        ("a backslash is an ordinary byte", b' \\"10\\" 20', b"\\10\\"),
        ("a quoted second argument never closed", b' 10 "20 30', b"20 30"),
        ("only blanks after the program's name", b' \t ', b""),
        ("nothing after the program's name", b'', b""),
    ]
]

RESULT_FILES = [
    failing("a read-only result file stays as it was", ["10", "20"], UP_TO_ELAPSED_10_TO_20,
            cannot_create("access denied"), {RESULT: Expect(OLD_RESULT)},
            (harness.existing_file(RESULT, OLD_RESULT, 0o444),)),
    failing("a result file held open without sharing stays as it was", ["10", "20"],
            UP_TO_ELAPSED_10_TO_20, cannot_create("sharing violation"),
            {RESULT: Expect(OLD_RESULT)}, (harness.existing_file(RESULT, OLD_RESULT),),
            WineLaunch(held=RESULT)),
    failing("a result file held open without sharing and no old one: none is made",
            ["10", "20"], UP_TO_ELAPSED_10_TO_20, cannot_create("sharing violation"),
            {RESULT: Expect(b"")}, (harness.existing_file(RESULT, b""),),
            WineLaunch(held=RESULT)),
]

ACCENTED = "café"

CODE_PAGES = [
    failing("a path beyond ASCII: ANSI in the banner, OEM in the report", ["10", "20"],
            UP_TO_ELAPSED_10_TO_20, cannot_create("is a directory"),
            arrange=(harness.existing_directory(f"{ACCENTED}/{RESULT}"),),
            launch=WineLaunch(directory=ACCENTED)),
    Case("a complete run from a path beyond ASCII", ["10", "20"], console(10, 20), NOTHING, 0,
         {f"{ACCENTED}/{RESULT}": result_file(TEN_TO_20)}, WineLaunch(directory=ACCENTED)),
]

# A directory whose name the ANSI code page cannot spell: its best fit, "dir a x", names a
# sibling that must stay untouched.
UNSPELLABLE = "dir \u0101 x"
BEST_FIT = "dir a x"
# Directories deep enough that the executable's path passes 300 characters.
DEEP = "/".join(f"{level}" * 50 for level in range(5))
NEW_RESULT = result_file(TEN_TO_20)
KILL_RANGE = ["1", "60000000"]


def replaced(name: str, files: list, arrange: tuple = (), launch=WineLaunch(),
             checks: tuple = (), stdout=console(10, 20)) -> Case:
    """A run of 10 to 20 that ends normally and writes the result into files."""
    return Case(name, ["10", "20"], stdout, NOTHING, 0, {path: NEW_RESULT for path in files},
                launch, arrange, checks)


def at_once_result() -> Expect:
    """The file of one of several runs of 10 to 20 whose console output mixes."""
    return Expect(*(b"%d: %d\r\n" % (k, n) for k, n in enumerate(TEN_TO_20, 1)),
                  linux.elapsed_line(b":"), b"\r\n")


# The save in a hostile world: what stands at the result name, where the executable lies,
# other programs at work. Wine makes no symbolic links of its own but follows those planted
# from Unix, as Windows follows its own.
HOSTILE_WORLD = [
    replaced("a link at the result name: its target is replaced, the link stays", ["target.txt"],
             (harness.existing_file("target.txt", OLD_RESULT),
              harness.symbolic_link(RESULT, "target.txt")),
             WineLaunch(links=True), (harness.is_link_to(RESULT, "target.txt"),)),
    replaced("a link to a file in another directory: replaced there", ["../elsewhere/target.txt"],
             (harness.existing_file("../elsewhere/target.txt", OLD_RESULT),
              harness.symbolic_link(RESULT, "../elsewhere/target.txt")),
             WineLaunch(links=True), (harness.is_link_to(RESULT, "../elsewhere/target.txt"),)),
    replaced("a file with a second name: both names show the new content",
             [RESULT, "second-name.txt"],
             (harness.existing_file(RESULT, OLD_RESULT),
              harness.hard_link("second-name.txt", RESULT))),
    replaced("a hidden system file open only to its owner keeps all three", [RESULT],
             (harness.existing_file(RESULT, OLD_RESULT),), WineLaunch(identity=RESULT)),
    replaced("an existing file keeps its creation time", [RESULT],
             (harness.existing_file(RESULT, OLD_RESULT),),
             WineLaunch(unsupported="Wine keeps no creation time: it reports the file's birth, "
                        "which no call can set")),
    replaced("an executable path beyond MAX_PATH: the file goes beside it, not above it",
             [f"{DEEP}/{RESULT}"],
             launch=WineLaunch(directory=DEEP, from_unix=True)),
    failing("an executable path beyond MAX_PATH: the report names the module whole",
            ["12a", "20"], BANNER, not_an_integer(b"12a"),
            launch=WineLaunch(directory=DEEP, from_unix=True)),
    Case("a directory the ANSI code page cannot spell: never its best-fit sibling",
         ["10", "20"], console(10, 20), NOTHING, 0,
         {f"{UNSPELLABLE}/{RESULT}": NEW_RESULT, f"{BEST_FIT}/{RESULT}": Expect(OLD_RESULT)},
         WineLaunch(directory=UNSPELLABLE, started=harness.BY_RELATIVE_PATH),
         (harness.existing_file(f"{BEST_FIT}/{RESULT}", OLD_RESULT),)),
    Case("eight runs at once all complete, one of their files standing", ["10", "20"], None,
         NOTHING, 0, {RESULT: at_once_result()}, WineLaunch(at_once=8)),
    Case("killed while the file is written: the old file stays, no temporary is left",
         KILL_RANGE, None, NOTHING, 1, {RESULT: Expect(OLD_RESULT)},
         WineLaunch(killed_on_new_file=True), (harness.existing_file(RESULT, OLD_RESULT),)),
    Case("killed while a new file is written: nothing is left", KILL_RANGE, None, NOTHING, 1,
         {}, WineLaunch(killed_on_new_file=True)),
    # Wine gives a process that a signal ended the exit code 0.
    Case("SIGKILL once the file is written: the old file stays, no temporary is left",
         ["10", "20"], None, NOTHING, 0, {RESULT: Expect(OLD_RESULT)},
         WineLaunch(injected="fsync:signal=KILL:when=1"),
         (harness.existing_file(RESULT, OLD_RESULT),)),
    # A gap in the replace lasts microseconds: several rounds make sure a watcher meets one.
    Case("the result name never stands empty while it is replaced", ["10", "20"], None, NOTHING,
         0, {RESULT: at_once_result()}, WineLaunch(watched=RESULT, rounds=6),
         (harness.existing_file(RESULT, OLD_RESULT),)),
    failing("Ctrl+C while the file is written", ["10", "20"], NOTHING, NOTHING,
            launch=WineLaunch(unsupported="Wine sends no console control event to a program "
                              "without a console; Windows' default handling ends the process as "
                              "TerminateProcess does, which the cases above show")),
    replaced("a writable file in a directory the user may not write is overwritten", [RESULT],
             (harness.existing_file(RESULT, OLD_RESULT, 0o666), harness.directory_mode(0o555)),
             WineLaunch(unsupported="Wine runs only as the owner of its prefix, here root, whom "
                        "no directory refuses; the layer's tests inject the refusal")),
]

BEFORE_THE_FAILURE = line(b"before the failure")
# In the pointer's own width: 16 digits in the 64-bit build, 8 in the 32-bit one.
ADDRESS = Ref("address")
NOWHERE = Ref("null address")


def access_violation(action: bytes, address=ADDRESS) -> Expect:
    return failure(b"EAccessViolation", b"Access violation at address ", address,
                   b" in module '", Ref("module"), b"'. ", action, b" of address ", NOWHERE, b".")


def raised(kind: bytes, message: bytes) -> Expect:
    """The report of a code given to RaiseException, which raises it in a system library."""
    return Expect(b"Exception ", kind, b" in module ", Ref("system module"), b" at ",
                  Field(rb"[0-9A-F]{8}", shortest=8), b".\r\n", message, b".\r\n\r\n")


def probe(name: str, args: list, stderr: Expect, launch=harness.Launch(),
          stdout: Expect = BEFORE_THE_FAILURE) -> Case:
    return Case(name, args, stdout, stderr, 1, {}, launch)


DIVISION_BY_ZERO = failure(b"EDivByZero", b"Division by zero.")

PROCESSOR_FAILURES = [
    probe("a write through a null pointer", ["write-nowhere"], access_violation(b"Write")),
    probe("a read through a null pointer", ["read-nowhere"], access_violation(b"Read")),
    probe("a call through a null pointer: no module holds address 0", ["call-nowhere"],
          access_violation(b"Execution", address=NOWHERE)),
    probe("an integer division by zero", ["divide-by-zero"], DIVISION_BY_ZERO),
    probe("a stack overflow is reported from a stack of its own", ["stack-overflow"],
          failure(b"EStackOverflow", b"Stack overflow.")),
    probe("an illegal instruction is an external exception", ["illegal-instruction"],
          failure(b"EExternalException", b"External exception C000001D.")),
    probe("a privileged instruction", ["privileged-instruction"],
          failure(b"EPrivilege", b"Privileged instruction.")),
    probe("an invalid x87 operation under trapping control", ["x87-invalid"],
          failure(b"EInvalidOp", b"Invalid floating point operation.")),
    probe("an x87 division by zero under trapping control", ["x87-zero-divide"],
          failure(b"EZeroDivide", b"Floating point division by zero.")),
] + [
    probe(f"code {code} raised through the system", ["raise", code], raised(kind, message))
    for code, kind, message in [
        ("C0000095", b"EIntOverflow", b"Integer overflow"),
        ("C000008C", b"ERangeError", b"Range check error"),
        ("C0000092", b"EInvalidOp", b"Invalid floating point operation"),
        ("C0000091", b"EOverflow", b"Floating point overflow"),
        ("C0000093", b"EUnderflow", b"Floating point underflow"),
        ("E0000001", b"EExternalException", b"External exception E0000001"),
    ]
] + [
    # The scan's workers fail as the main thread does: the same report, the same status.
    probe(f"on a worker thread: {name}", ["on-a-worker", *args], stderr)
    for name, args, stderr in [
        ("a write through a null pointer", ["write-nowhere"], access_violation(b"Write")),
        ("an integer division by zero", ["divide-by-zero"], DIVISION_BY_ZERO),
        ("a stack overflow", ["stack-overflow"], failure(b"EStackOverflow", b"Stack overflow.")),
        ("an illegal instruction", ["illegal-instruction"],
         failure(b"EExternalException", b"External exception C000001D.")),
        ("code C0000095 raised through the system", ["raise", "C0000095"],
         raised(b"EIntOverflow", b"Integer overflow")),
    ]
] + [
    Case("stdout and stderr one file: the held-back line, then the report", ["divide-by-zero"],
         BEFORE_THE_FAILURE + DIVISION_BY_ZERO, None, 1, {}, harness.Launch(stdout=SHARED_FILE)),
    probe("stdout a file", ["divide-by-zero"], DIVISION_BY_ZERO, harness.Launch(stdout=FILE)),
    probe("stdout a pipe without reader: that failure is reported instead", ["divide-by-zero"],
          failure(b"EInOutError", Ref("io: reader gone"), b"."),
          harness.Launch(stdout=BROKEN_PIPE), stdout=None),
    Case("no stderr: nothing reported", ["write-nowhere"], BEFORE_THE_FAILURE, None, 1, {},
         harness.Launch(stderr=CLOSED)),
    Case("no failure: the probe ends normally", ["none"],
         BEFORE_THE_FAILURE + line(b"no failure"), NOTHING, 0, {}),
]

SHARED_OUTPUT = "stdout and stderr"  # the capture file of a SHARED_FILE launch
REPORTED_OFFSET = re.compile(rb"^Exception \w+ in module [^\r\n]+ at ([0-9A-F]{8})\.\r$",
                             re.MULTILINE)


def offset_in_code(place: harness.Place) -> Optional[str]:
    """A problem unless the report's offset lies within the executable's code."""
    found = REPORTED_OFFSET.findall((place.capture / SHARED_OUTPUT).read_bytes())
    if len(found) != 1:
        return f"expected one report with an offset, found {len(found)}"
    offset = int(found[0], 16)
    image = read_image(place.executable)
    if not image.holds_code_at(offset):
        return f"offset {offset:08X} lies outside the executable's code {image.code}"
    return None


def located(name: str, args: list, output: Expect, arrange: tuple = ()) -> Case:
    """A failure whose report locates it in the executable's code; standard output and error
    go to one file, the report after the console lines."""
    return Case(name, args, output, None, 1, {}, harness.Launch(stdout=SHARED_FILE), arrange,
                (offset_in_code,))


OFFSETS = [
    located("an argument that is no integer", ["12a", "20"], BANNER + not_an_integer(b"12a")),
    located("the square root of a negative number", ["-5", "10"],
            console(-5, 10, lines=3) + linux.INVALID_OP),
    located("a result file that cannot be created", ["10", "20"],
            UP_TO_ELAPSED_10_TO_20 + cannot_create("is a directory"),
            (harness.existing_directory(RESULT),)),
]

WINDOWS_USAGE = linux.usage_text(b"primerange.exe", b"/?, --help or -h",
                                 b"start /b /wait /affinity 1 primerange.exe FIRST LAST",
                                 b"primerange.txt, beside primerange.exe")

# /? is Windows' own way of asking; the quotes of a quoted switch drop out as for any argument.
REQUESTS = linux.requests(WINDOWS_USAGE, [["/?"], ["--help"], ["-h"]],
                          [["-?"], ["/h"], ["/help"], ["--HELP"], ["/??"]]) + [
    Case("/? in double quotes", CommandLine(b' "/?"'), WINDOWS_USAGE, NOTHING, 0, {}),
    Case("/?, stdout a regular file", ["/?"], WINDOWS_USAGE, None, 0, {},
         harness.Launch(stdout=FILE)),
    Case("/?, stdout a pipe without reader", ["/?"], None,
         failure(b"EInOutError", Ref("io: reader gone"), b"."), 1, {},
         harness.Launch(stdout=BROKEN_PIPE)),
]

GROUPS = {**{name: on_windows(cases) for name, cases in linux.GROUPS.items()},
          "requests": REQUESTS,
          "command_lines": COMMAND_LINES,
          "result_files": RESULT_FILES,
          "code_pages": CODE_PAGES,
          "hostile_world": HOSTILE_WORLD,
          "offsets": OFFSETS}
PROBE_GROUPS = {"processor_failures": PROCESSOR_FAILURES}
assert set(NOT_ON_WINDOWS) <= {case.name for cases in linux.GROUPS.values() for case in cases}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--executable", type=Path)
    parser.add_argument("--probe", type=Path)
    parser.add_argument("--launcher", type=Path)
    parser.add_argument("--group", choices=sorted({**GROUPS, **PROBE_GROUPS}))
    parser.add_argument("--list-groups", action="store_true")
    parser.add_argument("--runner", nargs="+")
    options = parser.parse_args()
    if options.list_groups:
        print(";".join([*GROUPS, *PROBE_GROUPS]), end="")
        return 0
    if None in (options.executable, options.probe, options.launcher, options.group,
                options.runner):
        parser.error("--executable, --probe, --launcher, --group and --runner are needed")
    platform = WinePlatform(options.runner, options.launcher)
    if options.group in PROBE_GROUPS:
        return harness.run_group(PROBE_GROUPS[options.group], platform, options.probe)
    return harness.run_group(GROUPS[options.group], platform, options.executable)


if __name__ == "__main__":
    sys.exit(main())
