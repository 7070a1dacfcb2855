"""End-to-end cases of primerange: the real executable, copied into a fresh directory and run
as a process; its stdout, stderr, exit status and files afterwards compared byte for byte.

Usage: primerange_e2e.py --executable PATH --group NAME [--platform linux|FILE.py]
       primerange_e2e.py --list-groups
Exit status 0 when every case of the group passes, 1 on a failure, 77 when none could run.
"""

import argparse
import datetime
import importlib.util
import os
import re
import signal
import sys
import time
import zoneinfo
from pathlib import Path

import e2e_harness as harness
from e2e_harness import (BROKEN_PIPE, BY_LINK, BY_RELATIVE_PATH, BY_SEARCH_PATH, CLOSED, CRLF,
                         FILE, FULL_DEVICE, SHARED_FILE, SHARED_TERMINAL, TERMINAL, Case, Expect,
                         Field, Launch, Ref)
from platform_linux import NOBODY, LinuxPlatform


def load_platform(name: str):
    """The platform of the given name: linux, or the path of a Python file that defines a
    class Platform with the operations platform_linux.py describes."""
    if name == "linux":
        return LinuxPlatform()
    location = importlib.util.spec_from_file_location("e2e_platform", name)
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module.Platform()

RESULT = harness.RESULT_FILE_NAME
OLD_RESULT = b"1: 2\r\n2: 3\r\nold result file of an earlier run\r\n"
# A directory name with a blank and bytes outside ASCII (UTF-8 of "ä" and "€"): console and
# report show the path's bytes unchanged.
UNUSUAL_DIRECTORY = b"dir with blank \xc3\xa4\xe2\x82\xac"
NOTHING = Expect()
CONSOLE_BUFFER = 128


def line(*parts) -> Expect:
    return Expect(*parts, CRLF)


# The console report.

def clock_time(separator: bytes, name: str = None) -> Field:
    s = re.escape(separator)
    return Field(rb"([01]\d|2[0-3])" + s + rb"[0-5]\d" + s + rb"[0-5]\d" + s + rb"\d{3}",
                 shortest=9 + 3 * len(separator), name=name)


def elapsed_line(separator: bytes) -> Field:
    s = re.escape(separator)
    return Field(rb"(0|[1-9]\d*) h elapsed run time is: [0-5]\d" + s + rb"[0-5]\d" + s + rb"\d{3}",
                 shortest=len(b"0 h elapsed run time is: ") + 7 + 2 * len(separator),
                 name="elapsed line")


def console(first: int, last: int, lines: int = 8, separator: bytes = b":") -> Expect:
    """The first `lines` lines of the report of a run from first to last."""
    report = [
        line(b"this tool saves prime numbers in a file: call it for e.g. with ", Ref("executable"),
             b' "1000" "5000"'),
        line(b"the range you want is: %d to %d" % (first, last)),
        line(b"performance start is: ", clock_time(separator, "start time")),
        line(b"performance stop is: ", clock_time(separator, "stop time")),
        line(elapsed_line(separator)),
        line(b"calculated from telvoro starter ", Ref("executable")),
        line(b"prime numbers are in file vorantek30_dos_lumbra.txt"),
        line(b"finished test value is 960383: 960383"),
    ]
    return Expect(*report[:lines])


BANNER = console(0, 0, lines=1)
UP_TO_ELAPSED_10_TO_20 = console(10, 20, lines=5)
UP_TO_ELAPSED_0_TO_20000 = console(0, 20000, lines=5)


def failure(kind: bytes, *message) -> Expect:
    """The report on stderr: its two lines, then the empty line."""
    return report_text(kind, *message) + line()


def report_text(kind: bytes, *message) -> Expect:
    return Expect(b"Exception ", kind, b" in module ", Ref("module"), b" at ",
                  Field(rb"[0-9A-F]{8}", shortest=8), b".\r\n", *message, CRLF)


def cannot_create(reason: str) -> Expect:
    return failure(b"EFCreateError", b'Cannot create file "', Ref("result path"), b'". ',
                   Ref("text: " + reason), b".")


# The result file.

def accepted(first: int, last: int) -> list:
    """The numbers of first..last (first 0 or more) that the tool accepts: 0, 1 and the
    primes, found by a sieve of the range alone rather than by trial division."""
    root = int(last ** 0.5) if last > 0 else 0
    small = bytearray(root + 1)
    composite = bytearray(max(last - first + 1, 0))
    for d in range(2, root + 1):
        if not small[d]:
            small[d * d::d] = b"\1" * len(range(d * d, root + 1, d))
            start = max(d * d, (first + d - 1) // d * d)
            composite[start - first::d] = b"\1" * len(range(start, last + 1, d))
    return [n for n in range(first, last + 1) if not composite[n - first]]


def result_file(numbers: list) -> Expect:
    """The numbered lines, then the elapsed line exactly as the console showed it."""
    return Expect(*(b"%d: %d\r\n" % (k, n) for k, n in enumerate(numbers, 1)),
                  Ref("elapsed line"), CRLF)


THOUSAND_TO_5000 = accepted(1000, 5000)
assert (len(THOUSAND_TO_5000), THOUSAND_TO_5000[0], THOUSAND_TO_5000[-1]) == (501, 1009, 4999)
assert accepted(0, 10) == [0, 1, 2, 3, 5, 7]


def complete(name: str, args: list, first: int, last: int, numbers: list,
             launch: Launch = Launch(), **more) -> Case:
    """A run that ends normally, with nothing on stderr (not looked at when it is closed)."""
    stderr = None if launch.stderr == CLOSED else NOTHING
    return Case(name, args, console(first, last), stderr, 0, {RESULT: result_file(numbers)},
                launch, **more)


TEN_TO_20 = accepted(10, 20)

COMPLETE_RUNS = [complete(*row) for row in [
    ("the banner's own example", ["1000", "5000"], 1000, 5000, THOUSAND_TO_5000),
    ("hexadecimal first bound, decimal last with leading zeros", ["$10", "0020"], 16, 20, [17, 19]),
    ("hexadecimal prefixes x and 0X", ["x2A", "0X2f"], 42, 47, [43, 47]),
    ("a leading blank and a plus sign", [" 42", "+50"], 42, 50, [43, 47]),
    ("last bound below the first: the file holds the elapsed line", ["10", "5"], 10, 5, []),
    ("both bounds negative, last below the first", ["-5", "-10"], -5, -10, []),
    ("zero alone counts", ["0", "0"], 0, 0, [0]),
    ("range ending at the largest 32-bit number", ["2147483600", "2147483647"],
     2147483600, 2147483647, [2147483629, 2147483647]),
    ("0 to 20000 against a sieve", ["0", "20000"], 0, 20000, accepted(0, 20000)),
    ("arguments after the second are ignored", ["10", "20", "30", "abc"], 10, 20, TEN_TO_20),
]] + [complete(name, ["10", "20"], 10, 20, TEN_TO_20, launch=launch) for name, launch in [
    ("stdout a regular file", Launch(stdout=FILE)),
    ("stdout a terminal", Launch(stdout=TERMINAL)),
    ("started by a relative path: the banner shows the real path",
     Launch(started=BY_RELATIVE_PATH)),
    ("started through a link elsewhere: real path, result beside the real executable",
     Launch(started=BY_LINK)),
    ("started by its bare name through PATH", Launch(started=BY_SEARCH_PATH)),
    ("stderr closed, nothing to report", Launch(stderr=CLOSED)),
]] + [
    complete("executable in a directory with a blank and non-ASCII bytes", ["10", "20"], 10, 20,
             TEN_TO_20, arrange=(harness.installed_in(UNUSUAL_DIRECTORY),)),
]


def link_chain(links: int, target: str) -> tuple:
    """Arrangements of links links from the result name to target: the result name, then
    link-2 to link-N."""
    names = [RESULT] + [f"link-{number}" for number in range(2, links + 1)] + [target]
    return tuple(harness.symbolic_link(name, following)
                 for name, following in zip(names, names[1:]))


def replaced(name: str, files: list, arrange: tuple = (), checks: tuple = (),
             launch: Launch = Launch()) -> Case:
    """A run of 10 to 20 that replaces what stands at the result file's name."""
    return Case(name, ["10", "20"], console(10, 20), NOTHING, 0,
                {path: result_file(TEN_TO_20) for path in files}, launch, arrange, checks)


RESULT_FILES = [
    replaced("an existing longer result file is replaced whole", [RESULT],
             (harness.existing_file(RESULT, b"9999999: 99999999\r\n" * 5000),)),
] + [
    replaced(f"{description}: mode {mode:04o}", [RESULT], arrange,
             (harness.has_mode(RESULT, mode),), Launch(umask=umask))
    for description, arrange, umask, mode in [
        ("a new file under umask 022", (), 0o022, 0o644),
        ("a new file under umask 077", (), 0o077, 0o600),
        ("a new file under umask 000", (), 0o000, 0o666),
        ("a new file under umask 027", (), 0o027, 0o640),
        ("an existing file keeps its mode whatever the umask",
         (harness.existing_file(RESULT, OLD_RESULT, 0o640),), 0o077, 0o640),
        ("an existing file keeps even an unusual mode",
         (harness.existing_file(RESULT, OLD_RESULT, 0o604),), 0o022, 0o604),
    ]
] + [
    replaced("root replaces a read-only file and keeps its mode", [RESULT],
             (harness.needs_root_to("write a file whose mode forbids it"),
              harness.existing_file(RESULT, OLD_RESULT, 0o444)),
             (harness.has_mode(RESULT, 0o444),)),
    replaced("an existing file of another owner keeps its owner", [RESULT],
             (harness.existing_file(RESULT, OLD_RESULT, 0o644, owner=NOBODY),),
             (harness.has_owner(RESULT, NOBODY), harness.has_mode(RESULT, 0o644))),
    replaced("a link at the result name: its target is replaced, the link stays", ["target.txt"],
             (harness.existing_file("target.txt", OLD_RESULT, 0o640),
              harness.symbolic_link(RESULT, "target.txt")),
             (harness.is_link_to(RESULT, "target.txt"), harness.has_mode("target.txt", 0o640))),
    replaced("a link to a file in another directory", ["../elsewhere/target.txt"],
             (harness.existing_file("../elsewhere/target.txt", OLD_RESULT, 0o600),
              harness.symbolic_link(RESULT, "../elsewhere/target.txt")),
             (harness.is_link_to(RESULT, "../elsewhere/target.txt"),
              harness.has_mode("../elsewhere/target.txt", 0o600))),
    replaced("a chain of two links", ["target.txt"],
             (harness.existing_file("target.txt", OLD_RESULT),
              harness.symbolic_link("middle.txt", "target.txt"),
              harness.symbolic_link(RESULT, "middle.txt")),
             (harness.is_link_to(RESULT, "middle.txt"),
              harness.is_link_to("middle.txt", "target.txt"))),
    # The system follows 40 links in a path and no more; so does the save.
    replaced("a chain of 40 links is followed", ["target.txt"],
             (harness.existing_file("target.txt", OLD_RESULT), *link_chain(40, "target.txt")),
             (harness.is_link_to(RESULT, "link-2"),)),
    replaced("a dangling link: the file it names is made", ["made.txt"],
             (harness.symbolic_link(RESULT, "made.txt"),),
             (harness.is_link_to(RESULT, "made.txt"), harness.has_mode("made.txt", 0o644))),
]


def failing(name: str, args: list, stdout: Expect, stderr: Expect, files: dict = None,
            arrange: tuple = (), launch: Launch = Launch(), checks: tuple = ()) -> Case:
    """A run that ends with exit status 1."""
    return Case(name, args, stdout, stderr, 1, files or {}, launch, arrange, checks)


def not_an_integer(text: bytes) -> Expect:
    return failure(b"EConvertError", b"'", text, b"' is not a valid integer value.")


INVALID_OP = failure(b"EInvalidOp", b"Invalid floating point operation.")
LONG_ARGUMENT = b"1234567890" * 200

ARGUMENT_FAILURES = [
    failing(name, args, BANNER, not_an_integer(text)) for name, args, text in [
        ("no arguments", [], b""),
        ("only one argument", ["10"], b""),
        ("first argument with a trailing letter", ["12a", "20"], b"12a"),
        ("first argument with a decimal point", ["1.5", "20"], b"1.5"),
        ("second argument not an integer", ["10", "12a"], b"12a"),
        ("empty second argument", ["10", ""], b""),
        ("first argument beyond 32 bits", ["2147483648", "0"], b"2147483648"),
        ("a trailing blank", ["42 ", "50"], b"42 "),
    ]
] + [
    failing("negative first bound: after three lines", ["-5", "10"], console(-5, 10, lines=3),
            INVALID_OP),
    failing("the whole 32-bit range fails at its first number", ["-2147483648", "2147483647"],
            console(-2147483648, 2147483647, lines=3), INVALID_OP),
    failing("an existing result file stays as it was", ["12a", "20"], BANNER,
            not_an_integer(b"12a"), {RESULT: Expect(OLD_RESULT)},
            (harness.existing_file(RESULT, OLD_RESULT),)),
    failing("started through a link: the module is the real file's name", [], BANNER,
            not_an_integer(b""), launch=Launch(started=BY_LINK)),
    failing("a 2000-character first argument: the report keeps its first 1024 characters",
            [LONG_ARGUMENT.decode()], BANNER,
            report_text(b"EConvertError", b"'", LONG_ARGUMENT, b"' is not a valid integer value.")
            .first(1024) + line()),
]


def all_but_the_last_buffer(context: dict) -> int:
    """A file size that takes every full console buffer of the report of 10 to 5 but not the
    rest, which goes out only when the process ends."""
    return (console(10, 5).shortest_length(context) - 1) // CONSOLE_BUFFER * CONSOLE_BUFFER


OUTPUT_FAILURES = [
    Case("stdout and stderr one file, no arguments: banner, then report", [],
         BANNER + not_an_integer(b""), None, 1, {}, Launch(stdout=SHARED_FILE)),
    Case("stdout and stderr one terminal, negative first bound: three lines, then report",
         ["-5", "10"], console(-5, 10, lines=3) + INVALID_OP, None, 1, {},
         Launch(stdout=SHARED_TERMINAL)),
] + [
    Case(name, args, None, failure(b"EInOutError", Ref("io: " + reason), b"."), 1, {},
         Launch(stdout=stdout))
    for name, args, stdout, reason in [
        ("stdout a full device", ["10", "20"], FULL_DEVICE, "device full"),
        ("stdout closed", ["10", "20"], CLOSED, "no standard output"),
        ("stdout a pipe without reader, no arguments: the conversion failure is not reported",
         [], BROKEN_PIPE, "reader gone"),
        ("stdout a pipe without reader during a run", ["10", "20"], BROKEN_PIPE, "reader gone"),
    ]
] + [
    Case("stderr closed, no arguments: nothing reported", [], BANNER, None, 1, {},
         Launch(stderr=CLOSED)),
    Case("stderr closed, result name taken by a directory: nothing reported", ["10", "20"],
         UP_TO_ELAPSED_10_TO_20, None, 1, {}, Launch(stderr=CLOSED),
         (harness.existing_directory(RESULT),), (harness.is_empty_directory(RESULT),)),
    Case("stderr closed, file size limit: nothing reported, old result kept", ["0", "20000"],
         UP_TO_ELAPSED_0_TO_20000, None, 1, {RESULT: Expect(OLD_RESULT)},
         Launch(stderr=CLOSED, file_size_limit=4096),
         (harness.existing_file(RESULT, OLD_RESULT),)),
    Case("stdout and stderr closed", ["10", "20"], None, None, 1, {},
         Launch(stdout=CLOSED, stderr=CLOSED)),
    Case("lines reach a terminal at once; the interrupt key ends the run unreported",
         ["0", "2147483647"], console(0, 2147483647, lines=3), NOTHING, -signal.SIGINT, {},
         Launch(stdout=TERMINAL, interrupt_after_lines=3)),
    Case("the console text left at the end cannot be written: unreported, status 0", ["10", "5"],
         console(10, 5).first("file size limit"), NOTHING, 0, {RESULT: result_file([])},
         Launch(stdout=FILE, file_size_limit=all_but_the_last_buffer)),
]

WRITE_ERROR = failure(b"EWriteError", b"Stream write error.")
ZERO_TO_20000_SIZE = (sum(len(b"%d: %d\r\n" % (k, n)) for k, n in enumerate(accepted(0, 20000), 1))
                      + elapsed_line(b":").shortest + len(CRLF))

FILE_FAILURES = [
    failing("result name taken by a directory", ["10", "20"], UP_TO_ELAPSED_10_TO_20,
            cannot_create("is a directory"), arrange=(harness.existing_directory(RESULT),),
            checks=(harness.is_empty_directory(RESULT),)),
    failing("a result file the user may not write stays as it was", ["10", "20"],
            UP_TO_ELAPSED_10_TO_20, cannot_create("access denied"), {RESULT: Expect(OLD_RESULT)},
            (harness.directory_mode(0o777), harness.existing_file(RESULT, OLD_RESULT, 0o444)),
            Launch(unprivileged=True), (harness.has_mode(RESULT, 0o444),)),
    failing("a directory the user may not write", ["10", "20"], UP_TO_ELAPSED_10_TO_20,
            cannot_create("access denied"), arrange=(harness.directory_mode(0o555),),
            launch=Launch(unprivileged=True)),
    failing("a link at the result name to a directory", ["10", "20"], UP_TO_ELAPSED_10_TO_20,
            cannot_create("is a directory"),
            arrange=(harness.existing_directory("target"), harness.symbolic_link(RESULT, "target")),
            checks=(harness.is_link_to(RESULT, "target"), harness.is_empty_directory("target"))),
    failing("a chain of 41 links", ["10", "20"], UP_TO_ELAPSED_10_TO_20, cannot_create("link loop"),
            {"target.txt": Expect(OLD_RESULT)},
            (harness.existing_file("target.txt", OLD_RESULT), *link_chain(41, "target.txt"))),
    failing("a link at the result name to itself", ["10", "20"], UP_TO_ELAPSED_10_TO_20,
            cannot_create("link loop"), arrange=(harness.symbolic_link(RESULT, RESULT),),
            checks=(harness.is_link_to(RESULT, RESULT),)),
    failing("a directory with a blank and non-ASCII bytes is named unchanged", ["10", "20"],
            UP_TO_ELAPSED_10_TO_20, cannot_create("is a directory"),
            arrange=(harness.installed_in(UNUSUAL_DIRECTORY), harness.existing_directory(RESULT))),
    complete("the same user in a directory it may write completes", ["10", "20"], 10, 20,
             TEN_TO_20, launch=Launch(unprivileged=True),
             arrange=(harness.directory_mode(0o777),), checks=(harness.has_mode(RESULT, 0o644),)),
] + [
    failing(name, ["0", "20000"], UP_TO_ELAPSED_0_TO_20000, WRITE_ERROR, files, arrange,
            Launch(file_size_limit=size))
    for name, size, files, arrange in [
        ("file size limit: write error, old result kept", 4096, {RESULT: Expect(OLD_RESULT)},
         (harness.existing_file(RESULT, OLD_RESULT),)),
        ("file size limit without an old result: no file left", 4096, {}, ()),
        ("file size limit one byte short of the text", ZERO_TO_20000_SIZE - 1,
         {RESULT: Expect(OLD_RESULT)}, (harness.existing_file(RESULT, OLD_RESULT),)),
    ]
]

def usage_text(command: bytes, help_switches: bytes, one_processor: bytes, manual: bytes) -> Expect:
    """What --help prints on a system."""
    return Expect(*(text + CRLF for text in [
        b"Usage: " + command + b" FIRST LAST",
        b"Lists the primes from FIRST to LAST by trial division (0 and 1 count too).",
        b"FIRST, LAST: signed 32-bit integers, decimal or hexadecimal after $, x or 0x",
        b"(1000 5000, 0x3E8 0x1388); only 0 to 2147483647 can be scanned.",
        b"The numbers go to vorantek30_dos_lumbra.txt in the directory of",
        b"the executable, which each run replaces; a report of eight lines goes",
        b"to standard output.",
        b"It runs on every processor it may use; to keep it to one:",
        b"    " + one_processor,
        command + b" " + help_switches + b" shows this text;",
        command + b" --version shows the version.",
        b"The manual: " + manual,
    ]))


VERSION = line(Field(rb"primerange \d+\.\d+\.\d+", shortest=len(b"primerange 1.0.0"),
                     name="version"))
LINUX_USAGE = usage_text(b"primerange", b"--help or -h", b"taskset -c 0 primerange FIRST LAST",
                         b"man primerange")


def requests(usage: Expect, help_forms: list, not_help: list) -> list:
    """Help and the version as the only argument, from rows of [arguments, stdout, stderr,
    status]; anything else, however close, is a run whose bounds fail as they always did."""
    rows = [[form, usage, NOTHING, 0] for form in help_forms] + [
        [["--version"], VERSION, NOTHING, 0],
    ] + [[args, BANNER, not_an_integer(text), 1] for args, text in [
        (["--help", "5"], b"--help"),
        (["--version", "5"], b"--version"),
        (["5", "--help"], b"--help"),
        # A switch with something after it is no switch.
        (["--versionx"], b"--versionx"),
        (["--help5"], b"--help5"),
        (["-hh"], b"-hh"),
        *((form, form[0].encode()) for form in not_help),
    ]]
    return [Case(" ".join(args) or "no arguments", args, stdout, stderr, status, {})
            for args, stdout, stderr, status in rows]


REQUESTS = requests(LINUX_USAGE, [["--help"], ["-h"]],
                    [["/?"], ["--HELP"], ["-help"], ["--h"], ["-V"], ["-v"], ["help"]]) + [
    Case(f"{args[0]}, {name}", args, stdout, None, status, {}, Launch(stdout=where))
    for args, name, where, stdout, status in [
        (["--help"], "stdout a regular file", FILE,
         LINUX_USAGE, 0),
        (["--version"], "stdout a regular file", FILE, VERSION, 0),
    ]
] + [
    Case(f"{args[0]}, {name}", args, None, failure(b"EInOutError", Ref("io: " + reason), b"."),
         1, {}, Launch(stdout=where))
    for args, name, where, reason in [
        (["--help"], "stdout a full device: the failed write is reported", FULL_DEVICE,
         "device full"),
        (["--version"], "stdout a full device", FULL_DEVICE, "device full"),
        (["--help"], "stdout a pipe without reader", BROKEN_PIPE, "reader gone"),
        (["-h"], "stdout closed", CLOSED, "no standard output"),
    ]
] + [
    # Only the last piece of the text fails, the one written as the program ends.
    Case(f"{args[0]}, a file size limit one byte short of the text", args,
         text.first("file size limit"), failure(b"EInOutError", b"I/O error 27."), 1, {},
         Launch(stdout=FILE, file_size_limit=lambda context, text=text:
                text.shortest_length(context) - 1))
    for args, text in [(["--help"], LINUX_USAGE), (["--version"], VERSION)]
]

# The list keeps about a byte per line and saving renders the text through a buffer of 1 MiB
# (no larger than the text), allocated before the file is touched. So 0..2*10^8 outgrows a MiB of
# headroom while the list grows; 0..10^6 (a list of some 80 kB, a text of 1.2 MB) fits 640 KiB
# but its buffer does not; and 0..3*10^6 completes in 2 MiB, less than its text of 3.4 MB.
MEMORY_LIMIT = [
    failing(name, ["0", str(last)], console(0, last, lines=lines),
            failure(b"EOutOfMemory", b"Out of memory."), {RESULT: Expect(OLD_RESULT)},
            (harness.existing_file(RESULT, OLD_RESULT),), Launch(memory_headroom=headroom))
    for name, last, lines, headroom in [
        ("exhausted memory while the list grows", 200000000, 3, 1 << 20),
        ("exhausted memory while the text is put together: old result kept", 1000000, 5,
         640 << 10),
    ]
] + [
    complete("a list far smaller than its text completes in less memory than the text",
             ["0", "3000000"], 0, 3000000, accepted(0, 3000000),
             launch=Launch(memory_headroom=2 << 20)),
]

# Threads never fail a run that one thread completes: in the address space a run needs on one
# processor, or a little more, which threads with large stacks would take from the list, every
# processor gives the same bytes. Made only when the group runs: its expected files are large.
def memory_of_one_processor() -> list:
    cases = []
    for name, first, last in [("0 to 3*10^6", 0, 3000000),
                              ("2145000000 to 2147483647", 2145000000, 2147483647)]:
        numbers = accepted(first, last)
        cases += [
            complete(f"{name} in {more >> 20} MiB more than one processor needs, on every "
                     "processor", [str(first), str(last)], first, last, numbers,
                     launch=Launch(memory_over_one_processor=more))
            for more in (0, 8 << 20, 32 << 20)
        ]
    return cases

# Memory gone once the program is loaded: the report of exhausted memory needs none of its own.
MEMORY_AT_START = [
    failing("memory gone before the first line: reported all the same", ["10", "20"], NOTHING,
            failure(b"EOutOfMemory", b"Out of memory."), {RESULT: Expect(OLD_RESULT)},
            (harness.existing_file(RESULT, OLD_RESULT),), Launch(memory_for_loading_only=True)),
]

# Only the time separator is taken from the locale: the system's texts stay untranslated.
LOCALE_MESSAGES = [
    failing("fi_FI: the time separator is the locale's, the system's text is not translated",
            ["10", "20"], console(10, 20, lines=5, separator=b"."),
            cannot_create("is a directory"), arrange=(harness.existing_directory(RESULT),),
            launch=Launch(locale="fi_FI")),
]

LOCALE = [
    Case("time separator '.' of the locale", ["10", "20"], console(10, 20, separator=b"."),
         NOTHING, 0, {RESULT: result_file(TEN_TO_20)}, Launch(locale="fi_FI")),
]

def shows_hours_of(zone_file: str):
    """A check that the start and stop lines show the hour of the zone in zone_file at some
    moment of the last RUN_SPAN seconds."""
    def check(place: harness.Place):
        with open(zone_file, "rb") as data:
            zone = zoneinfo.ZoneInfo.from_file(data)
        now = time.time()
        hours = {datetime.datetime.fromtimestamp(moment, zone).hour
                 for moment in range(int(now) - RUN_SPAN, int(now) + 2)}
        for name in ("start time", "stop time"):
            shown = int(place.captures[name][:2])
            if shown not in hours:
                return f"{name} shows hour {shown}, not one of {sorted(hours)} of {zone_file}"
        return None
    return check


def needs_zone_file(zone_file: str):
    def arrange(place: harness.Place):
        if not os.path.isfile(zone_file):
            raise harness.Skip(f"no time zone file {zone_file} here")
    return arrange


RUN_SPAN = 120
TOKYO = "/usr/share/zoneinfo/Asia/Tokyo"

# The local time comes from the zone's file, read before the save holds descriptors of its own:
# with only a few to spare, the times are still the zone's, not UTC's.
CLOCK = [
    replaced(f"a time zone's file and {limit} descriptors: the zone's hours", [RESULT],
             (needs_zone_file(TOKYO), harness.existing_file(RESULT, OLD_RESULT)),
             (shows_hours_of(TOKYO),),
             Launch(time_zone=":" + TOKYO, open_files_limit=limit))
    for limit in (5, 6)
]

# The save's decision as an ordinary user meets it, whom the system holds to every mode: the
# user's own files in a directory the user may write, unless told otherwise.
USERS_GROUP = 100
UNPRIVILEGED = Launch(unprivileged=True)
OWN_DIRECTORY = harness.directory_mode(0o777)


def own_file(mode: int = 0o644, group: int = None) -> tuple:
    return (harness.existing_file(RESULT, OLD_RESULT, mode, owner=NOBODY, group=group),
            harness.inode_recorded(RESULT))


ORDINARY_USER = [
    # Named as a directory, not as a file the user may not write.
    failing("a directory of root's at the result name", ["10", "20"],
            UP_TO_ELAPSED_10_TO_20, cannot_create("is a directory"),
            arrange=(OWN_DIRECTORY, harness.existing_directory(RESULT)),
            launch=UNPRIVILEGED, checks=(harness.is_empty_directory(RESULT),)),
    failing("the user's own file that the user may read but not write stays as it was",
            ["10", "20"], UP_TO_ELAPSED_10_TO_20, cannot_create("access denied"),
            {RESULT: Expect(OLD_RESULT)}, (OWN_DIRECTORY, *own_file(0o444)), UNPRIVILEGED,
            (harness.has_mode(RESULT, 0o444), harness.is_the_same_file(RESULT))),
    replaced("the user's own file that the user may write but not read is replaced", [RESULT],
             (OWN_DIRECTORY, *own_file(0o200)),
             (harness.has_mode(RESULT, 0o200), harness.is_another_file(RESULT)), UNPRIVILEGED),
    replaced("the user's own file in the user's own group is replaced", [RESULT],
             (OWN_DIRECTORY, *own_file(0o640)),
             (harness.is_another_file(RESULT), harness.has_owner(RESULT, NOBODY),
              harness.has_mode(RESULT, 0o640)), UNPRIVILEGED),
    replaced("the user's own file in a group the user is not in is written in place", [RESULT],
             (OWN_DIRECTORY, *own_file(0o640, group=0)),
             (harness.is_the_same_file(RESULT), harness.has_owner(RESULT, NOBODY, 0)),
             UNPRIVILEGED),
    replaced("the user's own file in a supplementary group of the user's is replaced", [RESULT],
             (OWN_DIRECTORY, *own_file(0o640, group=USERS_GROUP)),
             (harness.is_another_file(RESULT), harness.has_owner(RESULT, NOBODY, USERS_GROUP)),
             Launch(unprivileged=True, supplementary_group=USERS_GROUP)),
    replaced("the user's own file in a directory the user may not write is written in place",
             [RESULT], (*own_file(0o644), harness.directory_mode(0o555)),
             (harness.is_the_same_file(RESULT),), UNPRIVILEGED),
    Case("the user's own file mounted over the result name gets the text", ["10", "20"],
         console(10, 20), NOTHING, 0,
         {"volume.txt": result_file(TEN_TO_20), RESULT: Expect(b"mount point\r\n")},
         Launch(unprivileged=True, mounted_over_result="volume.txt"),
         (OWN_DIRECTORY, harness.existing_file("volume.txt", OLD_RESULT, owner=NOBODY),
          harness.existing_file(RESULT, b"mount point\r\n", owner=NOBODY))),
    complete("a directory the user may write and search but not read: its file system synced",
             ["10", "20"], 10, 20, TEN_TO_20, launch=UNPRIVILEGED,
             arrange=(harness.directory_mode(0o333),)),
    complete("no /proc: the temporary is named from the start, also for an ordinary user",
             ["10", "20"], 10, 20, TEN_TO_20,
             launch=Launch(unprivileged=True, without_proc=True), arrange=(OWN_DIRECTORY,)),
]

# A user who may start no more threads: the calling thread scans alone, to the same bytes.
def threads_refused() -> list:
    return [complete("no thread can be started: the same bytes from the calling thread alone",
                     ["0", "2000000"], 0, 2000000, accepted(0, 2000000),
                     launch=Launch(unprivileged=True, process_limit=1),
                     arrange=(OWN_DIRECTORY,))]


# What a careful editor would not replace by a rename is written in place.
IN_PLACE = [
    Case("a FIFO at the result name: its reader gets exactly the file's bytes", ["10", "20"],
         console(10, 20), NOTHING, 0, {}, arrange=(harness.fifo_read_by_test(RESULT),),
         checks=(harness.fifo_received(RESULT, result_file(TEN_TO_20)),)),
    Case("a link at the result name to a character device: it stays a device", ["10", "20"],
         console(10, 20), NOTHING, 0, {},
         arrange=(harness.needs_root_to("make a device node"),
                  harness.character_device("null-device", 1, 3),
                  harness.symbolic_link(RESULT, "null-device")),
         checks=(harness.is_character_device("null-device"),
                 harness.is_link_to(RESULT, "null-device"))),
    replaced("a file with a second name: both names show the new content",
             [RESULT, "second-name.txt"],
             (harness.existing_file(RESULT, OLD_RESULT),
              harness.hard_link("second-name.txt", RESULT))),
    replaced("a writable file in a directory the user may not write is overwritten", [RESULT],
             (harness.existing_file(RESULT, OLD_RESULT, 0o666), harness.directory_mode(0o555)),
             (harness.has_mode(RESULT, 0o666),), Launch(unprivileged=True)),
    replaced("a writable file of another owner keeps its owner", [RESULT],
             (harness.needs_root_to("give a file to another owner"),
              harness.existing_file(RESULT, OLD_RESULT, 0o666), harness.directory_mode(0o777)),
             (harness.has_owner(RESULT, 0), harness.has_mode(RESULT, 0o666)),
             Launch(unprivileged=True)),
    failing("a file written in place that another run holds: refused before a byte changes",
            ["10", "20"], UP_TO_ELAPSED_10_TO_20, cannot_create("held by another run"),
            {RESULT: Expect(OLD_RESULT), "second-name.txt": Expect(OLD_RESULT)},
            (harness.existing_file(RESULT, OLD_RESULT),
             harness.hard_link("second-name.txt", RESULT), harness.locked(RESULT))),
    replaced("an append-only directory: an existing file is overwritten", [RESULT],
             (harness.existing_file(RESULT, OLD_RESULT, 0o640), harness.append_only_directory()),
             (harness.has_mode(RESULT, 0o640),)),
    replaced("an append-only directory: a new file is created there", [RESULT],
             (harness.append_only_directory(),), (harness.has_mode(RESULT, 0o644),)),
    Case("a file mounted over the result name gets the text, as a container's volume",
         ["10", "20"], console(10, 20), NOTHING, 0,
         {"volume.txt": result_file(TEN_TO_20), RESULT: Expect(b"mount point\r\n")},
         Launch(mounted_over_result="volume.txt"),
         (harness.existing_file("volume.txt", OLD_RESULT),
          harness.existing_file(RESULT, b"mount point\r\n"))),
]

# What a new file carries over from the one it replaces, or takes from its directory.
CARRIED_OVER = [
    replaced("the access list and the extended attributes are kept", [RESULT],
             (harness.existing_file(RESULT, OLD_RESULT, 0o640),
              harness.access_control_list(RESULT, "u:nobody:rw,g:daemon:r"),
              harness.extended_attribute(RESULT, "user.origin", b"an earlier run"),
              harness.extended_attribute(RESULT, "trusted.origin", b"root's note"),
              harness.attributes_recorded(RESULT)),
             (harness.keeps_recorded_attributes(RESULT),)),
    replaced("a new file takes the directory's default access list as a plain create does",
             [RESULT], (harness.access_control_list(".", "u:nobody:rw,g:daemon:r", default=True),),
             (harness.attributes_as_a_plain_create(RESULT),)),
    replaced("the sticky bit is kept", [RESULT], (harness.existing_file(RESULT, OLD_RESULT, 0o1644),),
             (harness.has_mode(RESULT, 0o1644),)),
    # Writing the text takes a file's capabilities away: they are given again after it.
    replaced("a capability is carried over", [RESULT],
             (harness.existing_file(RESULT, OLD_RESULT, 0o755),
              harness.file_capability(RESULT, "cap_net_raw+ep"), harness.inode_recorded(RESULT),
              harness.attributes_recorded(RESULT)),
             (harness.keeps_recorded_attributes(RESULT), harness.is_another_file(RESULT))),
    replaced("the owner's set-user-ID and set-group-ID bits are kept", [RESULT],
             (harness.directory_mode(0o777),
              harness.existing_file(RESULT, OLD_RESULT, 0o6755, owner=NOBODY)),
             (harness.has_mode(RESULT, 0o6755), harness.has_owner(RESULT, NOBODY)),
             Launch(unprivileged=True)),
    # Only root may give a file capabilities: the file is written in place, which drops them as
    # any overwrite does.
    replaced("an ordinary user's own file with a capability is written in place", [RESULT],
             (harness.directory_mode(0o777),
              harness.existing_file(RESULT, OLD_RESULT, 0o644, owner=NOBODY),
              harness.file_capability(RESULT, "cap_net_raw+ep"), harness.inode_recorded(RESULT)),
             (harness.is_the_same_file(RESULT), harness.has_owner(RESULT, NOBODY)),
             Launch(unprivileged=True)),
    replaced("attributes the user may not read are kept by writing in place", [RESULT],
             (harness.directory_mode(0o777),
              harness.existing_file(RESULT, OLD_RESULT, 0o200, owner=NOBODY),
              harness.extended_attribute(RESULT, "user.origin", b"an earlier run"),
              harness.attributes_recorded(RESULT)),
             (harness.keeps_recorded_attributes(RESULT),), Launch(unprivileged=True)),
    failing("a directory the user may write and search but not read is synced all the same",
            ["10", "20"], UP_TO_ELAPSED_10_TO_20, WRITE_ERROR, {RESULT: result_file(TEN_TO_20)},
            (harness.directory_mode(0o333),),
            Launch(unprivileged=True, injected="syncfs:error=EIO")),
]


def interrupted(name: str, fault: str, status: int, result: Expect,
                without_proc: bool = False, stdout: Expect = UP_TO_ELAPSED_10_TO_20,
                arrange: tuple = (), files: dict = None) -> Case:
    """A run of 10 to 20 over an old result file, hit by a signal at a system call of the
    save; its lines reach a terminal as they are written."""
    return Case(name, ["10", "20"], stdout, NOTHING, status, {RESULT: result, **(files or {})},
                Launch(stdout=TERMINAL, injected=fault, without_proc=without_proc),
                (harness.existing_file(RESULT, OLD_RESULT),) + arrange)


ENDING_SIGNALS = [("TERM", signal.SIGTERM), ("INT", signal.SIGINT), ("HUP", signal.SIGHUP),
                  ("USR1", signal.SIGUSR1), ("USR2", signal.SIGUSR2), ("ALRM", signal.SIGALRM),
                  ("VTALRM", signal.SIGVTALRM), ("PROF", signal.SIGPROF),
                  ("PWR", signal.SIGPWR), ("POLL", signal.SIGIO), ("STKFLT", signal.SIGSTKFLT),
                  ("RTMIN", signal.SIGRTMIN), ("RTMAX", signal.SIGRTMAX)]
INTERRUPTING = [("TERM", signal.SIGTERM), ("INT", signal.SIGINT), ("HUP", signal.SIGHUP)]
SECOND_NAME = (harness.hard_link("second-name.txt", RESULT),)

# The lines go to a temporary file that nothing names and that vanishes with the process, so a
# signal ends the run at once and the old file stays, while the lines are written during the
# scan and while the new file is flushed. Every signal whose default ends the process, but those
# that cannot wait, waits only from the naming of the new file to the directory's sync, and then
# the new file stands; where the temporary file has a name from the start (no /proc) it waits
# from the making of that file. Written in place, the signals wait from the emptying to the
# close; before it the old file stays. Only KILL cuts a save short.
INTERRUPTED_SAVES = [
    interrupted(f"{name} while {moment}: " +
                ("the save completes, then the run ends" if completes else
                 "the run ends, the old file stays"),
                f"{call}:signal={int(number)}:when=1", -number,
                result_file(TEN_TO_20) if completes else Expect(OLD_RESULT),
                stdout=console(10, 20, lines=lines))
    for moment, call, completes, lines in [
        ("the lines are written during the scan", "sync_file_range", False, 3),
        ("the new file is flushed", "fsync", False, 5),
        ("the new file is named", "linkat", True, 5),
        ("the new file is moved into place", "renameat", True, 5)]
    for name, number in INTERRUPTING
] + [
    interrupted(f"{name} while the directory is synced: the save completes, then the run ends",
                f"fsync:signal={int(number)}:when=2", -number, result_file(TEN_TO_20))
    for name, number in ENDING_SIGNALS
] + [
    interrupted(f"no /proc, {name} while the named temporary file is flushed: the save "
                "completes, no temporary file stays", f"fsync:signal={int(number)}:when=1",
                -number, result_file(TEN_TO_20), without_proc=True)
    for name, number in [("USR1", signal.SIGUSR1), ("ALRM", signal.SIGALRM)]
] + [
    interrupted(f"in place, {name} as the file is locked: the run ends, the old file stays",
                f"flock:signal={int(number)}:when=1", -number, Expect(OLD_RESULT),
                arrange=SECOND_NAME, files={"second-name.txt": Expect(OLD_RESULT)})
    for name, number in INTERRUPTING
] + [
    interrupted(f"in place, {name} as the file is {step}: the save completes, then the run ends",
                f"{call}:signal={int(number)}:when=1", -number, result_file(TEN_TO_20),
                arrange=SECOND_NAME, files={"second-name.txt": result_file(TEN_TO_20)})
    for name, number in INTERRUPTING
    for step, call in [("emptied", "ftruncate"), ("flushed", "fsync")]
] + [
    # The rename refused (an append-only old file, a busy or foreign target) with a signal
    # waiting: the named temporary goes before the signal acts, also for the save after the scan.
    Case(f"TERM at a rename refused with {code}, {first} to {last}: the run ends, the old file "
         "stays",
         [str(first), str(last)], console(first, last, lines=5), NOTHING, -signal.SIGTERM,
         {RESULT: Expect(OLD_RESULT)},
         Launch(stdout=TERMINAL, injected=f"renameat:error={code}:signal={int(signal.SIGTERM)}"),
         (harness.existing_file(RESULT, OLD_RESULT),))
    for first, last, code in [(10, 20, "EPERM"), (10, 5, "EPERM"), (10, 20, "EXDEV")]
] + [
    # The temporary is owned as the old file before the scan, where it has no name yet; without
    # /proc it is named from its making, and the signals wait from then on.
    interrupted("TERM as the unnamed temporary is given its owner: the run ends, the old file "
                "stays", f"fchown:signal={int(signal.SIGTERM)}:when=1", -signal.SIGTERM,
                Expect(OLD_RESULT), stdout=console(10, 20, lines=1)),
    interrupted("no /proc, TERM as the named temporary is given its owner: the save completes",
                f"fchown:signal={int(signal.SIGTERM)}:when=1", -signal.SIGTERM,
                result_file(TEN_TO_20), without_proc=True),
] + [
    interrupted("KILL while the new file is flushed: the old file stays",
                "fsync:signal=KILL:when=1", -signal.SIGKILL, Expect(OLD_RESULT)),
    interrupted("KILL while the directory is synced: the new file is in place",
                "fsync:signal=KILL:when=2", -signal.SIGKILL, result_file(TEN_TO_20)),
]

UNKIND_OUTPUT = [
    complete("stdout a full non-blocking pipe read slowly: every byte, status 0", ["10", "20"],
             10, 20, TEN_TO_20, launch=Launch(stdout=harness.SLOW_PIPE)),
    Case("stdout a terminal whose other end has gone", ["10", "20"], None,
         failure(b"EInOutError", Ref("io: terminal gone"), b"."), 1, {},
         Launch(stdout=harness.HUNG_UP_TERMINAL)),
]

# Without /proc the executable is found by the name it was started by.
WITHOUT_PROC = [
    complete(f"no /proc, {name}: the result lies beside the executable", ["10", "20"], 10, 20,
             TEN_TO_20, launch=Launch(started=started, without_proc=True))
    for name, started in [("started by its full path", harness.BY_FULL_PATH),
                          ("started by a relative path", BY_RELATIVE_PATH),
                          ("started through a link elsewhere", BY_LINK),
                          ("started by its bare name through PATH", BY_SEARCH_PATH),
                          ("executed by its bare name here, PATH leading to another copy",
                           harness.BY_BARE_NAME_HERE)]
] + [
    failing("no /proc, started from a removed directory: no file is written elsewhere",
            ["10", "20"], UP_TO_ELAPSED_10_TO_20, cannot_create("no current directory"),
            launch=Launch(started=harness.FROM_REMOVED_DIRECTORY, without_proc=True)),
]

# A directory deeper than the longest path the system names, the program started in it as
# ./primerange: the save works relative to it, and a failure names its whole path (the report
# keeps its first 1024 characters).
DEEP_DIRECTORY = [
    complete("a directory beyond the longest path, started there by a relative path",
             ["10", "20"], 10, 20, TEN_TO_20,
             launch=Launch(started=BY_RELATIVE_PATH), arrange=(harness.installed_deep(25),)),
    failing("a directory beyond the longest path: a failure names it whole", ["10", "20"],
            UP_TO_ELAPSED_10_TO_20, cannot_create("is a directory").first(1024) + line(),
            arrange=(harness.installed_deep(25), harness.existing_directory(RESULT)),
            launch=Launch(started=BY_RELATIVE_PATH)),
]

GROUPS = {
    "complete_runs": COMPLETE_RUNS,
    "result_file": RESULT_FILES,
    "argument_failures": ARGUMENT_FAILURES,
    "output_failures": OUTPUT_FAILURES,
    "file_failures": FILE_FAILURES,
    "memory_limit": MEMORY_LIMIT,
    "locale": LOCALE,
}

# Groups whose launches only the Linux build has.
LINUX_GROUPS = {
    "in_place": IN_PLACE,
    "carried_over": CARRIED_OVER,
    "interrupted_saves": INTERRUPTED_SAVES,
    "unkind_output": UNKIND_OUTPUT,
    "without_proc": WITHOUT_PROC,
    "deep_directory": DEEP_DIRECTORY,
    "memory_at_start": MEMORY_AT_START,
    "memory_of_one_processor": memory_of_one_processor,
    "requests": REQUESTS,
    "clock": CLOCK,
    "ordinary_user": ORDINARY_USER,
    "threads_refused": threads_refused,
    "locale_messages": LOCALE_MESSAGES,
}
ALL_GROUPS = {**GROUPS, **LINUX_GROUPS}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--executable", type=Path)
    parser.add_argument("--group", choices=sorted(ALL_GROUPS))
    parser.add_argument("--platform", default="linux",
                        help="how the executable is started and what it prints: linux (the "
                             "default) or the path of a Python file defining class Platform")
    parser.add_argument("--list-groups", action="store_true")
    options = parser.parse_args()
    if options.list_groups:
        print(";".join(ALL_GROUPS), end="")
        return 0
    if options.executable is None or options.group is None:
        parser.error("--executable and --group are needed")
    cases = ALL_GROUPS[options.group]
    return harness.run_group(cases() if callable(cases) else cases,
                             load_platform(options.platform), options.executable)


if __name__ == "__main__":
    sys.exit(main())
