"""Runs the primerange executable as a process and compares what it leaves behind.

Nothing here knows the operating system: how the program is installed and started, what its
path looks like in the report and which error codes and texts the system gives all come from a
platform object (see platform_linux.py for the interface and the Linux build's answers).

Expected bytes are written as a sequence of parts:
  - bytes: fixed text, compared exactly;
  - Field: text that varies from run to run (a time of day, a code offset), matched by a strict
    regular expression; a named field remembers what it matched;
  - Ref: bytes known only when the case runs, looked up by name: what the platform says (the
    executable's path, the module name, an error text) or what a named field matched earlier
    in the same case (the elapsed line of the console, expected again in the result file).
"""

import dataclasses
import errno
import fcntl
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import traceback
from pathlib import Path
from typing import Callable, Optional, Union

RESULT_FILE_NAME = "vorantek30_dos_lumbra.txt"
# The temporary file of a replacement on Linux: its target's name, hidden, and a fresh ending.
TEMPORARY_NAME = re.compile(r"\." + re.escape(RESULT_FILE_NAME) + r"\..+")
CRLF = b"\r\n"
SKIPPED_STATUS = 77
CAPTURE = "capture"


class Skip(Exception):
    """The case cannot run here; the message says why."""


@dataclasses.dataclass(frozen=True)
class Field:
    pattern: bytes
    shortest: int  # length of the shortest text the pattern matches
    name: Optional[str] = None


@dataclasses.dataclass(frozen=True)
class Ref:
    name: str


Part = Union[bytes, Field, Ref, "Expect"]


class Expect:
    """Expected bytes: parts in order, optionally only the first `limit` bytes of them.

    The limit is an int or the name of a context value; it is applied while matching, so parts
    before the cut may vary in length.
    """

    def __init__(self, *parts: Part, limit: Union[int, str, None] = None):
        self.parts = parts
        self.limit = limit

    def __add__(self, other: "Expect") -> "Expect":
        return Expect(self, other)

    def first(self, limit: Union[int, str]) -> "Expect":
        return Expect(*self.parts, limit=limit)

    def flat(self, context: dict) -> list:
        """The parts with nested expectations expanded and context names filled in."""
        flat = []
        for part in self.parts:
            if isinstance(part, Expect):
                flat.extend(part.flat(context))
                continue
            if isinstance(part, Ref) and part.name in context:
                part = context[part.name]
            flat.append(part)
        if self.limit is None:
            return flat
        limit = context[self.limit] if isinstance(self.limit, str) else self.limit
        return [_Cut(flat, limit)]

    def shortest_length(self, context: dict) -> int:
        """Length in bytes when every varying field takes its shortest form."""
        total = 0
        for part in self.flat(context):
            if isinstance(part, bytes):
                total += len(part)
            elif isinstance(part, Field):
                total += part.shortest
            else:
                raise ValueError(f"length of {part!r} unknown before the run")
        return total


@dataclasses.dataclass
class _Cut:
    parts: list
    limit: int


class Mismatch(Exception):
    pass


def _describe(data: bytes, position: int) -> str:
    return f"at byte {position}: {data[position:position + 120]!r}" + (
        "..." if len(data) > position + 120 else "")


class _Matcher:
    def __init__(self, data: bytes, captures: dict):
        self.data = data
        self.position = 0
        self.captures = captures

    def run(self, parts: list, budget: Optional[int] = None) -> Optional[int]:
        """Matches parts from the current position; with a budget, stops after that many bytes.
        Gives the budget left, or None without one."""
        for part in parts:
            if budget is not None and budget <= 0:
                return 0
            if isinstance(part, Ref):
                if part.name not in self.captures:
                    raise Mismatch(f"nothing captured as {part.name!r} before it is needed")
                part = self.captures[part.name]
            if isinstance(part, _Cut):
                inner = part.limit if budget is None else min(part.limit, budget)
                left = self.run(part.parts, inner)
                if budget is not None:
                    budget -= inner - left
                continue
            start = self.position
            if isinstance(part, bytes):
                expected = part if budget is None else part[:budget]
                actual = self.data[start:start + len(expected)]
                if actual != expected:
                    raise Mismatch(f"expected {expected!r}\n    got {_describe(self.data, start)}")
                self.position += len(expected)
            else:
                match = re.compile(part.pattern).match(self.data, start)
                if match is None:
                    raise Mismatch(f"expected a match of {part.pattern!r}\n"
                                   f"    got {_describe(self.data, start)}")
                if part.name is not None:
                    self.captures[part.name] = match.group(0)
                self.position = match.end()
                if budget is not None and self.position - start > budget:
                    raise Mismatch(f"the cut after {budget} more bytes falls inside "
                                   f"{part.pattern!r}")
            if budget is not None:
                budget -= self.position - start
        return budget


def match(expect: Expect, data: bytes, context: dict, captures: dict) -> Optional[str]:
    """None when data is exactly what expect describes, else a description of the first
    difference. Named fields add what they matched to captures."""
    matcher = _Matcher(data, captures)
    try:
        matcher.run(expect.flat(context))
    except Mismatch as mismatch:
        return str(mismatch)
    if matcher.position != len(data):
        return f"unexpected bytes after the end {_describe(data, matcher.position)}"
    return None


# Standard streams of a launch.
PIPE = "pipe"                # read by the test
FILE = "file"                # a regular file, read after the run
TERMINAL = "terminal"        # a pseudo-terminal in raw mode, read by the test
FULL_DEVICE = "full device"  # a device that refuses every write with "no space"
CLOSED = "closed"            # not open at all
BROKEN_PIPE = "broken pipe"  # a pipe whose reading end is already closed
SHARED_FILE = "shared file"  # stdout and stderr are one regular file
SHARED_TERMINAL = "shared terminal"  # stdout and stderr are one pseudo-terminal
SLOW_PIPE = "slow pipe"      # a non-blocking pipe, full at the start, read slowly by the test
HUNG_UP_TERMINAL = "hung-up terminal"  # a pseudo-terminal whose other end is already closed

# How the executable is named when it is started.
BY_FULL_PATH = "full path"
BY_RELATIVE_PATH = "relative path"  # from its own directory, as ./name
BY_LINK = "link"                    # through a symbolic link in another directory, by full path
BY_SEARCH_PATH = "search path"      # by its bare name, found through PATH
# By its bare name from its own directory, executed as it is (no PATH search), while PATH leads
# to another copy.
BY_BARE_NAME_HERE = "bare name here"
# By a relative path from a current directory that is removed just before the start.
FROM_REMOVED_DIRECTORY = "removed directory"


@dataclasses.dataclass(frozen=True)
class Launch:
    stdout: str = PIPE
    stderr: str = PIPE
    started: str = BY_FULL_PATH
    umask: int = 0o022
    # Bytes a file may grow to: an int, or a function of the case's context.
    file_size_limit: Union[int, Callable[[dict], int], None] = None
    # Address space the run may use beyond what a run with an empty range needs.
    memory_headroom: Optional[int] = None
    # Whether the run gets only the address space it needs to be loaded, none for its work.
    memory_for_loading_only: bool = False
    # Address space the run may use, on every processor, beyond the least in which a run of the
    # same arguments completes on one processor.
    memory_over_one_processor: Optional[int] = None
    unprivileged: bool = False
    # With unprivileged: a group the user belongs to besides its own.
    supplementary_group: Optional[int] = None
    # How many processes and threads the run's user may have in all.
    process_limit: Optional[int] = None
    locale: Optional[str] = None  # name of a locale to run under, built for the run if need be
    time_zone: Optional[str] = None  # the run's TZ
    open_files_limit: Optional[int] = None  # how many descriptors the run may have open
    # With stdout a terminal: once this many lines have reached it, the run is interrupted as
    # by the terminal's interrupt key.
    interrupt_after_lines: Optional[int] = None
    # A fault made to happen at a system call, in strace's words ("fsync:signal=KILL:when=1").
    injected: Optional[str] = None
    # Whether the run sees no /proc, as in a container that does not mount it.
    without_proc: bool = False
    # A file (relative to the executable's directory) that the run sees bind-mounted over the
    # result file's name, as a container's single-file volume.
    mounted_over_result: Optional[str] = None


@dataclasses.dataclass
class Outcome:
    status: int          # exit status, or minus the number of the signal that ended it
    stdout: Optional[bytes]  # None when the stream cannot be read back
    stderr: Optional[bytes]


@dataclasses.dataclass
class Place:
    """Where a case runs: a fresh directory root holding the executable's directory (bin/
    unless an arrangement moves it) and capture/ for the harness's own files (streams read
    back after the run)."""
    root: Path
    directory: Path
    executable: Path
    capture: Path
    # What named fields matched in the run, for checks that compare bytes read elsewhere.
    captures: dict = dataclasses.field(default_factory=dict)
    # Bytes that arrangements read from the run while it went on, by the name they read from.
    received: dict = dataclasses.field(default_factory=dict)
    # What arrangements undo once the case is over, before its directory is removed.
    cleanups: list = dataclasses.field(default_factory=list)


@dataclasses.dataclass
class Case:
    """One run: arguments, expected stdout, stderr, exit status and files afterwards.

    stdout/stderr None: that stream is not compared (it cannot be read back, or goes into
    the other one). files maps paths relative to the executable's directory to expected
    contents; every other file present afterwards must have been there before the run.
    arrange prepares the directory before the run, checks look at it afterwards; both take a
    Place.
    """
    name: str
    args: list
    stdout: Optional[Expect]
    stderr: Optional[Expect]
    status: int
    files: dict
    launch: Launch = Launch()
    arrange: tuple = ()
    checks: tuple = ()


def _shown(data: bytes, limit: int = 600) -> str:
    if len(data) <= limit:
        return repr(data)
    return f"{data[:limit]!r}... ({len(data)} bytes)"


def _listing(root: Path) -> set:
    """Every path under root, relative to it, except the capture directory."""
    names = set()
    for directory, subdirectories, files in os.walk(root):
        if directory == str(root):
            subdirectories.remove(CAPTURE)
        for name in subdirectories + files:
            names.add(os.path.relpath(os.path.join(directory, name), root))
    return names


def _make_removable(root: Path) -> None:
    for directory, subdirectories, _ in os.walk(root):
        for name in subdirectories:
            path = os.path.join(directory, name)
            if not os.path.islink(path):
                try:
                    os.chmod(path, 0o700)
                except OSError as error:  # deeper than a path can name: root made it
                    if error.errno != errno.ENAMETOOLONG:
                        raise
    os.chmod(root, 0o700)


def run_case(case: Case, platform, executable: Path) -> list:
    """Runs one case in a directory of its own and gives its differences (empty when it
    passes). Raises Skip when it cannot run here."""
    root = Path(tempfile.mkdtemp(prefix="primerange-e2e-"))
    place = None
    try:
        directory = root / "bin"
        directory.mkdir()
        capture = root / CAPTURE
        capture.mkdir()
        place = Place(root, directory, platform.install(executable, directory), capture)
        for arrangement in case.arrange:
            arrangement(place)
        context = platform.context(place.executable)
        if callable(case.launch.file_size_limit):
            context["file size limit"] = case.launch.file_size_limit(context)
        start = platform.prepare(place, case.launch, context)
        before = _listing(root)
        outcome = start(case.args)
        return _differences(case, place, context, before, outcome)
    finally:
        for cleanup in reversed(place.cleanups if place else []):
            cleanup()
        _make_removable(root)
        shutil.rmtree(root)


def _differences(case: Case, place: Place, context: dict, before: set, outcome: Outcome):
    problems = []
    if outcome.status != case.status:
        shown = (f"killed by signal {-outcome.status}" if outcome.status < 0
                 else str(outcome.status))
        problems.append(f"exit status: expected {case.status}, got {shown}")
    captures = dict(context)
    for stream, expect, actual in (("stdout", case.stdout, outcome.stdout),
                                   ("stderr", case.stderr, outcome.stderr)):
        if expect is None:
            continue
        if actual is None:
            problems.append(f"{stream} cannot be read back in this launch")
            continue
        difference = match(expect, actual, context, captures)
        if difference:
            problems.append(f"{stream} {difference}\n    whole {stream}: {_shown(actual)}")
    for relative, expect in case.files.items():
        path = place.directory / relative
        if not path.is_file():
            problems.append(f"{relative}: expected a file, found none")
            continue
        difference = match(expect, path.read_bytes(), context, captures)
        if difference:
            problems.append(f"{relative} {difference}")
    after = _listing(place.root)
    directory = os.path.relpath(place.directory, place.root)
    wanted = before | {os.path.normpath(os.path.join(directory, name)) for name in case.files}
    leftovers = sorted(name for name in after if TEMPORARY_NAME.fullmatch(os.path.basename(name)))
    if leftovers:
        problems.append(f"temporary files left behind: {leftovers}")
    unexpected = sorted(after - wanted - set(leftovers))
    if unexpected:
        problems.append(f"files that should not exist: {unexpected}")
    missing = sorted(before - after)
    if missing:
        problems.append(f"files that went missing: {missing}")
    place.captures = captures
    for check in case.checks:
        problem = check(place)
        if problem:
            problems.append(problem)
    return problems


def run_group(cases: list, platform, executable: Path) -> int:
    """Runs the cases and prints one line per case; gives the process exit status: 0 when all
    that ran passed, 1 on a failure, SKIPPED_STATUS when none could run."""
    failures = skips = 0
    for case in cases:
        try:
            problems = run_case(case, platform, executable)
        except Skip as skip:
            skips += 1
            print(f"SKIPPED {case.name}: {skip}")
            continue
        except Exception:  # a broken case is reported like a failing one
            problems = ["the case could not run:\n" + traceback.format_exc()]
        if problems:
            failures += 1
            print(f"FAILED  {case.name}")
            for problem in problems:
                print("    " + problem)
        else:
            print(f"ok      {case.name}")
    ran = len(cases) - skips
    print(f"{ran - failures} of {ran} cases passed, {skips} skipped")
    sys.stdout.flush()
    if failures:
        return 1
    return SKIPPED_STATUS if ran == 0 else 0


# Arrangements and checks shared by the case tables.

def existing_file(relative: str, content: bytes, mode: int = 0o644, owner: Optional[int] = None,
                  group: Optional[int] = None):
    """A file of the given owner and group (the owner's number unless told)."""
    def arrange(place: Place):
        path = place.directory / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
        if owner is not None:
            if os.geteuid() != 0:
                raise Skip("giving a file to another owner needs root")
            os.chown(path, owner, owner if group is None else group)
        os.chmod(path, mode)  # after the owner, whose change would drop set-ID bits
    return arrange


def installed_in(name: bytes):
    """Moves the executable's directory to one of the given name, beside the usual one."""
    def arrange(place: Place):
        directory = Path(os.fsdecode(os.path.join(os.fsencode(place.root), name)))
        place.directory.rename(directory)
        place.executable = directory / place.executable.name
        place.directory = directory
    return arrange


# Where installed_deep put the executable's directory, for the platform to tell the program's
# view of it.
REAL_DIRECTORY = "real directory"
DEEP_LEVEL_NAME = "d" * 200
DEEP_LEVELS_PER_LINK = 10


def installed_deep(levels: int):
    """Moves the executable's directory below levels directories of 200-character names, deeper
    than the system's longest path, and reaches it through a chain of symbolic links, each
    within that length, so that the harness still names it by a short path."""
    def arrange(place: Place):
        parent = os.open(place.root, os.O_RDONLY | os.O_DIRECTORY)
        link_parent, link_target = os.dup(parent), []
        link_path = place.root
        try:
            for level in range(levels):
                os.mkdir(DEEP_LEVEL_NAME, dir_fd=parent)
                below = os.open(DEEP_LEVEL_NAME, os.O_RDONLY | os.O_DIRECTORY, dir_fd=parent)
                os.close(parent)
                parent = below
                link_target.append(DEEP_LEVEL_NAME)
                if len(link_target) == DEEP_LEVELS_PER_LINK or level == levels - 1:
                    name = f"link{level}"
                    os.symlink("/".join(link_target), name, dir_fd=link_parent)
                    os.close(link_parent)
                    link_parent, link_target = os.dup(parent), []
                    link_path = link_path / name
            os.rename(place.directory, "bin", dst_dir_fd=parent)
        finally:
            os.close(parent)
            os.close(link_parent)
        place.received[REAL_DIRECTORY] = os.path.join(
            os.fsencode(place.root), *[os.fsencode(DEEP_LEVEL_NAME)] * levels, b"bin")
        place.directory = link_path / "bin"
        place.executable = place.directory / place.executable.name
    return arrange


def existing_directory(relative: str):
    def arrange(place: Place):
        (place.directory / relative).mkdir(parents=True)
    return arrange


def symbolic_link(relative: str, target: str):
    def arrange(place: Place):
        os.symlink(target, place.directory / relative)
    return arrange


def directory_mode(mode: int):
    def arrange(place: Place):
        os.chmod(place.directory, mode)
    return arrange


def has_mode(relative: str, mode: int):
    def check(place: Place):
        actual = stat.S_IMODE(os.stat(place.directory / relative).st_mode)
        if actual != mode:
            return f"{relative}: expected mode {mode:04o}, got {actual:04o}"
        return None
    return check


def has_owner(relative: str, owner: int, group: Optional[int] = None):
    """The file's owner, and its group (the owner's number unless told)."""
    group = owner if group is None else group

    def check(place: Place):
        status = os.stat(place.directory / relative)
        if (status.st_uid, status.st_gid) != (owner, group):
            return (f"{relative}: expected owner {owner}:{group}, "
                    f"got {status.st_uid}:{status.st_gid}")
        return None
    return check


def is_link_to(relative: str, target: str):
    def check(place: Place):
        path = place.directory / relative
        if not path.is_symlink():
            found = "a file" if path.exists() else "nothing"
            return f"{relative}: expected a symbolic link, found {found}"
        if os.readlink(path) != target:
            return f"{relative}: expected a link to {target!r}, got one to {os.readlink(path)!r}"
        return None
    return check


def is_empty_directory(relative: str):
    def check(place: Place):
        path = place.directory / relative
        if not path.is_dir() or path.is_symlink():
            return f"{relative}: expected a directory"
        if any(path.iterdir()):
            return f"{relative}: expected an empty directory, found {sorted(os.listdir(path))}"
        return None
    return check


def needs_root_to(reason: str):
    def arrange(place: Place):
        if os.geteuid() != 0:
            raise Skip(f"only root may {reason}")
    return arrange


def hard_link(relative: str, existing: str):
    def arrange(place: Place):
        os.link(place.directory / existing, place.directory / relative)
    return arrange


def character_device(relative: str, major: int, minor: int):
    """A device node of the test's own, made like the system's (1, 3 is the null device)."""
    def arrange(place: Place):
        os.mknod(place.directory / relative, stat.S_IFCHR | 0o666, os.makedev(major, minor))
    return arrange


def is_character_device(relative: str):
    def check(place: Place):
        mode = os.lstat(place.directory / relative).st_mode
        if not stat.S_ISCHR(mode):
            return f"{relative}: expected a character device, got mode {mode:o}"
        return None
    return check


FIFO_WAIT = 10


def fifo_read_by_test(relative: str):
    """A FIFO at relative, whose reader in the test keeps what arrives until the writer closes."""
    def arrange(place: Place):
        path = place.directory / relative
        os.mkfifo(path)

        def read():
            with open(path, "rb") as fifo:
                place.received[relative] = fifo.read()
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        place.received[(relative, "reader")] = reader
    return arrange


def fifo_received(relative: str, expect: Expect):
    """The bytes the FIFO's reader received are exactly expect, and the FIFO is still one."""
    def check(place: Place):
        reader = place.received[(relative, "reader")]
        reader.join(FIFO_WAIT)
        if reader.is_alive():
            # Nobody opened it for writing: let the reader go.
            os.close(os.open(place.directory / relative, os.O_WRONLY | os.O_NONBLOCK))
            reader.join(FIFO_WAIT)
            return f"{relative}: no writer opened the FIFO"
        if not stat.S_ISFIFO(os.lstat(place.directory / relative).st_mode):
            return f"{relative}: expected a FIFO still"
        difference = match(expect, place.received[relative], place.captures, place.captures)
        return f"{relative} as read from the FIFO {difference}" if difference else None
    return check


def locked(relative: str):
    """The file at relative held exclusively, as another run writing it in place holds it."""
    def arrange(place: Place):
        descriptor = os.open(place.directory / relative, os.O_RDONLY)
        place.cleanups.append(lambda: os.close(descriptor))
        fcntl.flock(descriptor, fcntl.LOCK_EX)
    return arrange


def _run_tool(place: Place, command: list, purpose: str):
    """Runs a setup command; raises Skip when the tool or the file system does not offer it."""
    if os.geteuid() != 0:
        raise Skip(f"only root may {purpose}")
    if shutil.which(command[0]) is None:
        raise Skip(f"{command[0]} is not installed (needed to {purpose})")
    done = subprocess.run(command, cwd=place.directory, capture_output=True, text=True)
    if done.returncode != 0:
        raise Skip(f"cannot {purpose} here: {done.stderr.strip()}")


def file_capability(relative: str, capabilities: str):
    """Gives the file capabilities (in setcap's words), which only root may give."""
    def arrange(place: Place):
        _run_tool(place, ["setcap", capabilities, relative], "give a file capabilities")
    return arrange


def inode_recorded(relative: str):
    """Notes which file stands at relative before the run."""
    def arrange(place: Place):
        place.received[(relative, "inode")] = os.stat(place.directory / relative).st_ino
    return arrange


def is_the_same_file(relative: str):
    """The file at relative is the one noted before the run: written in place, not replaced."""
    def check(place: Place):
        before = place.received[(relative, "inode")]
        after = os.stat(place.directory / relative).st_ino
        if after != before:
            return f"{relative}: expected the file written in place (inode {before}), got {after}"
        return None
    return check


def is_another_file(relative: str):
    """The file at relative is not the one noted before the run: replaced by a new file."""
    def check(place: Place):
        before = place.received[(relative, "inode")]
        if os.stat(place.directory / relative).st_ino == before:
            return f"{relative}: expected a new file in its place, got the old one written"
        return None
    return check


def append_only_directory():
    """The executable's directory lets names be added but none removed or replaced."""
    def arrange(place: Place):
        _run_tool(place, ["chattr", "+a", str(place.directory)], "make a directory append-only")
        place.cleanups.append(
            lambda: subprocess.run(["chattr", "-a", str(place.directory)], check=True))
    return arrange


def access_control_list(relative: str, entries: str, default: bool = False):
    """Adds entries (in setfacl's words) to the file's access list, or to a directory's default
    list for the files made in it."""
    def arrange(place: Place):
        options = ["-d", "-m"] if default else ["-m"]
        _run_tool(place, ["setfacl", *options, entries, relative], "set an access control list")
    return arrange


def extended_attribute(relative: str, name: str, value: bytes):
    def arrange(place: Place):
        try:
            os.setxattr(place.directory / relative, name, value)
        except OSError as error:
            raise Skip(f"cannot set {name} here: {error}") from None
    return arrange


def _attributes(path: Path) -> dict:
    return {name: os.getxattr(path, name) for name in sorted(os.listxattr(path))}


def attributes_recorded(relative: str):
    """Notes the file's mode and extended attributes as they are before the run."""
    def arrange(place: Place):
        path = place.directory / relative
        place.received[(relative, "attributes")] = (stat.S_IMODE(os.stat(path).st_mode),
                                                    _attributes(path))
    return arrange


def keeps_recorded_attributes(relative: str):
    def check(place: Place):
        path = place.directory / relative
        before = place.received[(relative, "attributes")]
        after = (stat.S_IMODE(os.stat(path).st_mode), _attributes(path))
        if after != before:
            return f"{relative}: expected mode and attributes {before!r}, got {after!r}"
        return None
    return check


def attributes_as_a_plain_create(relative: str):
    """The file has the mode and attributes that creating a file in its directory gives."""
    def check(place: Place):
        path = place.directory / relative
        plain = place.directory / "plainly-created"
        old_mask = os.umask(0o022)
        try:
            os.close(os.open(plain, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666))
        finally:
            os.umask(old_mask)
        try:
            expected = (stat.S_IMODE(os.stat(plain).st_mode), _attributes(plain))
        finally:
            os.unlink(plain)
        actual = (stat.S_IMODE(os.stat(path).st_mode), _attributes(path))
        if actual != expected:
            return f"{relative}: expected mode and attributes {expected!r}, got {actual!r}"
        return None
    return check
