"""The Windows build of primerange under Wine, as the end-to-end cases see it.

The program is started through launch.exe, which hands CreateProcessA one exact command-line
text, under the same Wine runner that CMake uses for every Windows program of the build. The
standard streams are set up as for the Linux build, except where Windows gives them a meaning
of its own: no standard output or error (no handle at all) and a pipe whose reader has gone
(a Windows pipe) are made by the launcher.

What Wine cannot give is skipped: a terminal (Wine's console writes escape sequences of its own
to it), a file-size limit (SIGXFSZ ends Wine itself), an address-space limit (Wine reserves its
address space up front), another user (Wine runs only as the owner of its prefix), symbolic
links and file modes (no Windows notions), and what a case names as having no meaning on
Windows.
"""

import dataclasses
import os
import shutil
import subprocess
import sys
from pathlib import Path
from typing import Optional, Union

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

import e2e_harness as harness  # noqa: E402
from platform_linux import RUN_TIMEOUT, LinuxPlatform, _Streams  # noqa: E402
from portable_executable import read_image  # noqa: E402

# The code pages of the locales the cases run under (en-US, fi-FI).
ANSI = "cp1252"
OEM = "cp437"
SHOWN_PATH_LENGTH = 260


@dataclasses.dataclass(frozen=True)
class WineLaunch(harness.Launch):
    # A directory below the case's directory that the program is installed in and started from.
    directory: Optional[str] = None
    # A file, relative to the program's directory, held open without sharing during the run.
    held: Optional[str] = None
    # Why the case has no meaning on Windows; it is skipped with this reason.
    unsupported: Optional[str] = None
    # Symbolic links that the case plants from Unix: Wine follows them as Windows follows its
    # own, though it makes none itself.
    links: bool = False
    # How many copies of the program run at once, set off together.
    at_once: int = 1
    # How many times the run is made, one after another.
    rounds: int = 1
    # The run is ended by TerminateProcess as soon as a new file appears beside the program.
    killed_on_new_file: bool = False
    # A file, relative to the program's directory, looked for without pause during the run; the
    # launcher tells on stderr if it was ever missing.
    watched: Optional[str] = None
    # A file, relative to the program's directory, made hidden, system and open only to its
    # owner before the run; the launcher tells on stderr what of that it lost.
    identity: Optional[str] = None
    # Started by Wine from its Unix path, without the launcher: Wine's CreateProcess takes no
    # program path beyond MAX_PATH, its loader does.
    from_unix: bool = False


@dataclasses.dataclass(frozen=True)
class CommandLine:
    """The program's whole command line after its name as typed, byte for byte."""
    tail: bytes


def windows_path(path: Path, code_page: str = ANSI) -> bytes:
    """The path as Windows programs under Wine see it, on drive Z:, in the given code page; a
    character the code page lacks becomes a question mark, as the system converts it."""
    return ("Z:" + str(path).replace("/", "\\")).encode(code_page, errors="replace")


def _all_paths(root: Path) -> list:
    paths = []
    for directory, subdirectories, files in os.walk(root):
        paths += [Path(directory, name) for name in subdirectories + files]
    return paths


def _quoted(argument: str) -> bytes:
    """An argument as a command line holds it: in double quotes when it is empty or holds a
    blank, which the program's splitting then drops again."""
    if '"' in argument:
        raise ValueError("no argument can hold a double quote")
    text = argument.encode(ANSI)
    if not text or any(byte <= 32 for byte in text):
        return b'"' + text + b'"'
    return text


class WinePlatform(LinuxPlatform):
    """runner: the command that runs a Windows program, as cmake/wine-run.sh takes it: the
    script, its Wine prefix, then the prefix's architecture and the Wine loader."""

    def __init__(self, runner: list, launcher: Path):
        super().__init__()
        self._runner = runner
        self._launcher = launcher

    def _runner_for(self, locale: Optional[str]) -> list:
        """A Wine server keeps one user locale for all the programs it runs, the one the
        latest of them started under; a run under another locale gets a prefix, and so a
        server, of its own."""
        if locale is None:
            return self._runner
        script, prefix, *wine = self._runner
        return [script, f"{prefix}-{locale}", *wine]

    def install(self, binary: Path, directory: Path) -> Path:
        executable = directory / binary.name
        shutil.copyfile(binary, executable)
        return executable

    def context(self, executable: Path) -> dict:
        # Processor-failure messages give addresses in the pointer's own width.
        digits = 2 * read_image(executable).address_bytes
        return {
            "address": harness.Field(rb"[0-9A-F]{%d}" % digits, shortest=digits),
            "null address": b"0" * digits,
            # As the program shows it: cut to the 260 bytes of a MAX_PATH buffer.
            "executable": windows_path(executable)[:SHOWN_PATH_LENGTH],
            "module": executable.name.encode(ANSI),
            "system module": b"kernelbase.dll",      # Windows: KERNELBASE.dll
            # As the failure report shows it: in the OEM code page.
            "result path": windows_path(executable.parent / harness.RESULT_FILE_NAME, OEM),
            # Wine's texts; Windows says "Access is denied" and "The process cannot access the
            # file because it is being used by another process".
            "text: is a directory": b"Access denied",
            "text: access denied": b"Access denied",
            "text: sharing violation": b"Sharing violation",
            "io: device full": b"I/O error 112",      # ERROR_DISK_FULL
            "io: reader gone": b"I/O error 232",      # ERROR_NO_DATA
            "io: no standard output": b"I/O error 105",
        }

    def prepare(self, place: harness.Place, launch: harness.Launch, context: dict):
        self._refuse_what_wine_cannot_give(place, launch)
        executable = place.executable
        if isinstance(launch, WineLaunch) and launch.directory is not None:
            below = place.directory / launch.directory
            below.mkdir(parents=True, exist_ok=True)
            executable = self.install(executable, below)
            context.update(self.context(executable))
        environment = {name: value for name, value in os.environ.items()
                       if not name.startswith("LC_") and name not in ("LANG", "LOCPATH")}
        # A UTF-8 locale lets Wine map file names beyond ASCII; C gives Wine's en-US.
        environment["LC_ALL"] = "C.UTF-8"
        if launch.locale is not None:
            environment["LOCPATH"] = self._compiled_locale(launch.locale)
            environment["LC_ALL"] = launch.locale + ".UTF-8"
        application, typed, directory = self._start(place, executable, launch, environment)
        options = self._launcher_options(launch, executable)
        streams_launch = dataclasses.replace(
            launch,
            stdout=harness.PIPE if launch.stdout in (harness.CLOSED, harness.BROKEN_PIPE)
            else launch.stdout,
            stderr=harness.PIPE if launch.stderr == harness.CLOSED else launch.stderr)

        def start(args: Union[list, CommandLine]) -> harness.Outcome:
            tail = args.tail if isinstance(args, CommandLine) else b"".join(
                b" " + _quoted(argument) for argument in args)
            command = [*self._runner_for(launch.locale), str(self._launcher), *options,
                       application.hex(), (typed + tail).hex()]
            if getattr(launch, "from_unix", False):
                command = [*self._runner_for(launch.locale), str(executable), *args]
            if launch.injected is not None:
                # Followed into every process the runner starts: the program is the launcher's.
                command = ["strace", "-f", *self._injecting(launch.injected)[1:], *command]
            with _Streams(streams_launch, place.capture) as streams:
                process = subprocess.Popen(
                    command, stdin=subprocess.DEVNULL, stdout=streams.stdout,
                    stderr=streams.stderr, cwd=directory, env=environment)
                streams.started()
                stdout, stderr = process.communicate(timeout=RUN_TIMEOUT)
                stdout, stderr = streams.collect(stdout, stderr)
            if launch.stdout in (harness.CLOSED, harness.BROKEN_PIPE):
                stdout = None
            if launch.stderr == harness.CLOSED:
                stderr = None
            return harness.Outcome(process.returncode, stdout, stderr)
        return start

    @staticmethod
    def _refuse_what_wine_cannot_give(place: harness.Place, launch: harness.Launch) -> None:
        links = [name for name in _all_paths(place.root) if name.is_symlink()]
        reasons = [
            (isinstance(launch, WineLaunch) and launch.unsupported is not None,
             getattr(launch, "unsupported", None)),
            (bool(links) and not getattr(launch, "links", False),
             "symbolic links are no Windows notion"),
            (launch.stdout in (harness.TERMINAL, harness.SHARED_TERMINAL),
             "Wine's console writes escape sequences of its own to a terminal"),
            (launch.started == harness.BY_LINK, "a symbolic link is no way to start a Windows "
             "program: Windows names a program by the path it was started by"),
            (launch.umask != harness.Launch().umask, "file modes are no Windows notion"),
            (launch.file_size_limit is not None, "a file-size limit ends Wine itself by SIGXFSZ"),
            (launch.memory_headroom is not None,
             "Wine reserves its address space up front, so a limit stops Wine before the program"),
            (launch.unprivileged, "Wine runs only as the owner of its prefix"),
        ]
        for refused, reason in reasons:
            if refused:
                raise harness.Skip(reason)

    @staticmethod
    def _start(place, executable, launch, environment):
        """The application as CreateProcessA takes it, the program's name as typed, and the
        directory the launcher starts in."""
        if launch.started == harness.BY_FULL_PATH:
            full = windows_path(executable)
            return full, b'"' + full + b'"', place.root
        if launch.started == harness.BY_RELATIVE_PATH:
            name = executable.name.encode(ANSI)
            return name, name, executable.parent
        if launch.started == harness.BY_SEARCH_PATH:
            environment["WINEPATH"] = windows_path(executable.parent).decode(ANSI)
            return b"", executable.name.encode(ANSI), place.root
        raise ValueError(launch.started)

    @staticmethod
    def _launcher_options(launch, executable) -> list:
        options = []
        if launch.stdout == harness.CLOSED:
            options.append("--no-stdout")
        if launch.stdout == harness.BROKEN_PIPE:
            options.append("--stdout-broken-pipe")
        if launch.stderr == harness.CLOSED:
            options.append("--no-stderr")
        if not isinstance(launch, WineLaunch):
            return options
        if launch.held is not None:
            options += ["--hold", windows_path(executable.parent / launch.held).hex()]
        if launch.at_once != 1:
            options += ["--at-once", str(launch.at_once)]
        if launch.rounds != 1:
            options += ["--rounds", str(launch.rounds)]
        if launch.killed_on_new_file:
            options += ["--kill-on-new-file", windows_path(executable.parent).hex()]
        if launch.watched is not None:
            options += ["--watch", windows_path(executable.parent / launch.watched).hex()]
        if launch.identity is not None:
            options += ["--identity", windows_path(executable.parent / launch.identity).hex()]
        return options
