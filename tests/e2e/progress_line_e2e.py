"""End-to-end cases of the progress line: the real executable, copied into a fresh directory and
run with standard output and error on one pseudo-terminal, as in a person's terminal window;
and once in a tmux window, a terminal emulator that rewraps its rows, narrowed during the scan.

Usage: progress_line_e2e.py --executable PATH
Exit status 0 when every case passes, 1 on a failure.

A scan shows its line only once it has run for a second. So as not to depend on how fast this
machine scans, a run is stopped (SIGSTOP) right after its start line and continued a little
more than a second later: its next report of progress finds the second gone.
"""

import argparse
import contextlib
import fcntl
import os
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import traceback
from pathlib import Path

import e2e_harness as harness
from platform_linux import LinuxPlatform

RESULT = harness.RESULT_FILE_NAME
OLD_RESULT = b"1: 2\r\n2: 3\r\nold result file of an earlier run\r\n"
# An emulated run takes many times longer, the more so on a machine with few processors.
TIMEOUT = 300 if os.environ.get("PRIMERANGE_E2E_EMULATOR") else 60
PAUSE = 1.2
WHOLE_RANGE = ["0", "2147483647"]

# The emulator that starts a build for another processor (see platform_emulated.py), if any.
EMULATOR = os.environ.get("PRIMERANGE_E2E_EMULATOR")
START = [EMULATOR] if EMULATOR else []
# The stop must come before the scan's end, even when a loaded machine lets this script send it
# late, so the scan lasts a second or more whatever the number of processors it may use: forty
# million numbers for each of them natively (fourteen million took half a second on a current
# processor, too short for a busy machine), a million emulated (many times slower; a quarter of
# a million took about a second under qemu-aarch64, again too short on a busy machine), some
# seconds there. Up to fifty processors, so the range stays within the scannable.
PROCESSORS = len(os.sched_getaffinity(0))
TOP_COUNT = min(14, PROCESSORS) * 1000000 if EMULATOR else min(50, PROCESSORS) * 40000000
TOP_RANGE = [str(2147000000 - TOP_COUNT), "2147000000"]

DRAWING = re.compile(rb"\r(\d{1,3}\.\d)% done, (\d+) lines, (\d+:)?\d+:\d\d elapsed, "
                     rb"(about (\d+:)?\d+:\d\d left|estimating) *")
START_LINE = re.compile(rb"performance start is: \d\d:\d\d:\d\d:\d\d\d\r\n")
STOP_LINE = re.compile(rb"performance stop is: ")


class Failed(Exception):
    pass


class Skipped(Exception):
    pass


class TerminalRun:
    """The executable running with a pseudo-terminal as its controlling terminal, on stdout
    and stderr; the terminal passes bytes unchanged and turns Ctrl+C into SIGINT. columns 0
    leaves the width untold, as a terminal without a window tells none. Unless given a
    terminal type, the run is told none, so it draws in plain text, without control
    sequences."""

    def __init__(self, executable: Path, args: list, columns: int = 0, term: str = None):
        self.leader, follower = os.openpty()
        fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        attributes = termios.tcgetattr(follower)
        attributes[1] &= ~termios.OPOST  # output as written
        attributes[3] &= ~(termios.ECHO | termios.ICANON)  # keep ISIG
        termios.tcsetattr(follower, termios.TCSANOW, attributes)
        environment = {name: value for name, value in os.environ.items()
                       if not name.startswith("LC_") and name not in ("LANG", "TERM")}
        environment["LC_ALL"] = "C"
        if term:
            environment["TERM"] = term

        def in_child():
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            fcntl.ioctl(1, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen([*START, str(executable), *args], stdin=follower,
                                        stdout=follower, stderr=follower, env=environment,
                                        start_new_session=True, preexec_fn=in_child)
        os.close(follower)
        self.output = b""

    def read_until(self, pattern: re.Pattern) -> re.Match:
        deadline = time.monotonic() + TIMEOUT
        while not (found := pattern.search(self.output)):
            ready, _, _ = select.select([self.leader], [], [], deadline - time.monotonic())
            if not ready:
                raise Failed(f"waited in vain for {pattern.pattern!r}; got {self.output!r}")
            self.output += os.read(self.leader, 4096)
        return found

    def pause_after_start(self):
        self.read_until(START_LINE)
        self.process.send_signal(signal.SIGSTOP)
        if self.process.poll() is not None:
            raise Failed(f"the run ended before it could be paused: {self.output!r}")
        time.sleep(PAUSE)
        self.process.send_signal(signal.SIGCONT)

    def finish(self) -> int:
        status = self.process.wait(TIMEOUT)
        while True:
            try:
                chunk = os.read(self.leader, 4096)
            except OSError:  # EIO once the run has gone and the buffer is empty
                break
            if not chunk:
                break
            self.output += chunk
        os.close(self.leader)
        return status

    def finish_after_a_pause(self) -> int:
        """Pauses the run once its start line is shown, then finishes it; the process never
        outlives a failure on the way."""
        try:
            self.pause_after_start()
            return self.finish()
        finally:
            self.kill()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Screen:
    """What a terminal of a given width shows of bytes, as far as the run uses it: text, a
    carriage return, a line feed, the erase below the cursor, and a line wrapped where it
    reaches the last column (the cursor waits there until the next character, as in xterm).
    Rows that a wrap joins form one line of the screen."""

    def __init__(self, columns: int):
        self.columns = columns
        self.rows = [bytearray()]
        self.continued = [False]  # whether each row goes on from the one above
        self.row = 0
        self.column = 0
        self.wrap_waits = False

    def feed(self, data: bytes):
        # The erase, made one byte that the run never writes, is taken like the others.
        for byte in data.replace(ERASE_BELOW, b"\x00"):
            if byte == 0x00:
                del self.rows[self.row][self.column:]
                del self.rows[self.row + 1:], self.continued[self.row + 1:]
            elif byte == 0x0D:
                self.column, self.wrap_waits = 0, False
            elif byte == 0x0A:
                self.next_row(continued=False)
            elif 0x20 <= byte < 0x7F:
                self.put(byte)
            else:
                raise Failed(f"the terminal got byte {byte:#04x}, which the line never uses")

    def next_row(self, continued: bool):
        self.row += 1
        self.wrap_waits = False
        if self.row == len(self.rows):
            self.rows.append(bytearray())
            self.continued.append(continued)

    def put(self, byte: int):
        if self.wrap_waits:
            self.next_row(continued=True)
            self.column = 0
        row = self.rows[self.row]
        row.extend(b" " * (self.column + 1 - len(row)))
        row[self.column] = byte
        if self.column == self.columns - 1:
            self.wrap_waits = True
        else:
            self.column += 1

    def lines(self) -> list:
        """The screen's lines, wrapped rows joined, without trailing blanks."""
        joined = []
        for row, continued in zip(self.rows, self.continued):
            if continued:
                joined[-1] += bytes(row)
            else:
                joined.append(bytes(row))
        return [line.rstrip(b" ") for line in joined]

    def picture(self) -> str:
        edge = "+" + "-" * self.columns + "+"
        return "\n".join([edge, *(f"|{row.decode():<{self.columns}}|" for row in self.rows), edge])


def split_drawings(output: bytes, after: int) -> tuple:
    """(drawings, erased) for the progress bytes from after on: the widths of every drawing,
    and the width that the final blanking covers. Fails unless the bytes are only drawings
    followed by one blanking."""
    widths = []
    position = after
    while drawing := DRAWING.match(output, position):
        widths.append(drawing.end() - drawing.start() - 1)
        position = drawing.end()
    erase = re.compile(rb"\r( +)\r").match(output, position)
    if not widths or erase is None:
        raise Failed(f"no drawings ending in a blanking at {output[after:after + 300]!r}")
    return widths, len(erase.group(1)), erase.end()


def without_drawings(executable: Path, args: list, directory: Path) -> tuple:
    """(status, stdout, stderr, result file) of the same run with stderr a pipe."""
    run = subprocess.run([*START, str(executable), *args], capture_output=True, timeout=TIMEOUT,
                         env={"PATH": os.environ.get("PATH", ""), "LC_ALL": "C"})
    return run.returncode, run.stdout, run.stderr, (directory / RESULT).read_bytes()


def elapsed_line_removed(data: bytes) -> bytes:
    return re.sub(rb"\d+ h elapsed run time is: [^\r]*\r\n$", b"", data)


def times_removed(data: bytes) -> bytes:
    data = re.sub(rb"(start|stop) is: [0-9:]+", rb"\1 is: T", data)
    return re.sub(rb"elapsed run time is: [0-9:]+", b"elapsed run time is: T", data)


def shown_then_erased_before_the_stop_line(executable: Path, directory: Path):
    run = TerminalRun(executable, TOP_RANGE)
    status = run.finish_after_a_pause()
    start = START_LINE.search(run.output).end()
    widths, erased, end = split_drawings(run.output, start)
    if erased != max(widths):
        raise Failed(f"blanked {erased} columns of drawings as wide as {max(widths)}")
    if not STOP_LINE.match(run.output, end):
        raise Failed(f"the stop line does not follow the blanking: {run.output[end:end + 80]!r}")
    console = run.output[:start] + run.output[end:]
    result = (directory / RESULT).read_bytes()
    plain_status, plain_stdout, plain_stderr, plain_result = without_drawings(
        executable, TOP_RANGE, directory)
    if (status, times_removed(console)) != (plain_status, times_removed(plain_stdout)):
        raise Failed(f"status {status}, console {console!r}; without a terminal status "
                     f"{plain_status}, stdout {plain_stdout!r}")
    if plain_stderr != b"":
        raise Failed(f"stderr a pipe got {plain_stderr!r}")
    if elapsed_line_removed(result) != elapsed_line_removed(plain_result):
        raise Failed("the result file differs from the one a run without a terminal writes")


ERASE_BELOW = b"\x1b[J"
FITTED_DRAWING = re.compile(rb"\d{1,3}\.\d% done(, \d+ lines)?(, (\d+:)?\d+:\d\d elapsed)?"
                            rb"(, about (\d+:)?\d+:\d\d left|, estimating)?")
# Each width in plain text, and some in a terminal that names its type, which erases below; a
# "dumb" terminal names a type that takes plain text only.
WIDTHS = [(100, None), (60, None), (40, None), (20, None), (100, "xterm"), (20, "xterm"),
          (40, "dumb")]


def report_lines(output: bytes) -> list:
    """The eight report lines among the terminal's bytes: every line that holds no drawing."""
    return [line.rsplit(b"\r", 1)[-1] for line in output.split(b"\r\n")[:-1]]


def fits_any_width_and_leaves_only_the_report(executable: Path, directory: Path):
    for columns, term in WIDTHS:
        run = TerminalRun(executable, TOP_RANGE, columns, term)
        status = run.finish_after_a_pause()
        start = START_LINE.search(run.output).end()
        stop = STOP_LINE.search(run.output, start).start()
        where = f"{columns} columns, TERM {term}"
        texts = run.output[start:stop].split(b"\r")
        if term in (None, "dumb"):
            if b"\x1b" in run.output:
                raise Failed(f"{where}: a control sequence in plain text: {run.output!r}")
        else:
            texts = [text.removesuffix(ERASE_BELOW) for text in texts]
        drawings = [text for text in texts if text.strip(b" ")]
        if status != 0 or not drawings:
            raise Failed(f"{where}: status {status}, {run.output[start:stop]!r}")
        for text in drawings:
            if len(text) > columns - 1 or not FITTED_DRAWING.fullmatch(text.rstrip(b" ")):
                raise Failed(f"{where}: drew {text!r}")
        screen = Screen(columns)
        screen.feed(run.output)
        expected = report_lines(run.output)
        if len(expected) != 8 or screen.lines() != [*expected, b""]:
            raise Failed(f"{where}: the screen holds\n{screen.picture()}\n"
                         f"instead of the report {expected!r}")


def short_run_shows_nothing(executable: Path, directory: Path):
    run = TerminalRun(executable, ["1000", "5000"])
    try:
        status = run.finish()
    finally:
        run.kill()
    plain_status, plain_stdout, _, _ = without_drawings(executable, ["1000", "5000"], directory)
    if (status, times_removed(run.output)) != (plain_status, times_removed(plain_stdout)):
        raise Failed(f"status {status}, terminal got {run.output!r}")


def ctrl_c_blanks_the_line_and_keeps_the_old_file(executable: Path, directory: Path):
    (directory / RESULT).write_bytes(OLD_RESULT)
    run = TerminalRun(executable, WHOLE_RANGE)
    try:
        run.read_until(DRAWING)
        os.write(run.leader, b"\x03")  # the terminal's interrupt key
        status = run.finish()
    finally:
        run.kill()
    if status != -signal.SIGINT:
        raise Failed(f"status {status} after Ctrl+C")
    start = START_LINE.search(run.output).end()
    widths, erased, end = split_drawings(run.output, start)
    if erased < widths[-1] or end != len(run.output):
        raise Failed(f"the run ended on {run.output[-200:]!r}")
    if (directory / RESULT).read_bytes() != OLD_RESULT:
        raise Failed("the old result file was not kept")


def ctrl_c_in_a_narrow_terminal_leaves_no_row_of_the_line(executable: Path, directory: Path):
    run = TerminalRun(executable, WHOLE_RANGE, 40)
    try:
        run.read_until(re.compile(rb"\r\d{1,3}\.\d% done"))
        os.write(run.leader, b"\x03")
        status = run.finish()
    finally:
        run.kill()
    screen = Screen(40)
    screen.feed(run.output)
    expected = report_lines(run.output)[:3]
    if status != -signal.SIGINT or screen.lines() != [*expected, b""]:
        raise Failed(f"status {status}, the screen holds\n{screen.picture()}")


# Long enough that the line is still drawn when the window has been narrowed, however late a
# loaded machine lets this script stop the run once the line shows: two seconds of scan.
LONG_RANGE = [str(2147000000 - 2 * TOP_COUNT), "2147000000"]


class TmuxWindow:
    """The executable as the one program of a detached tmux window of a server of its own: a
    terminal emulator that names its type and rewraps its rows when the window narrows. The
    window stays, with what it shows, once the program has ended.

    tmux continues a program of its own that stops, so the program is a shell's child, which
    stays stopped until it is continued; the shell tells its process id and its status."""

    def __init__(self, executable: Path, args: list, columns: int, directory: Path):
        configuration = directory / "tmux.conf"
        configuration.write_text("set -g remain-on-exit on\nset -g default-shell /bin/sh\n")
        self.tmux_command = ["tmux", "-S", str(directory / "tmux.socket"), "-f", str(configuration)]
        self.environment = {name: value for name, value in os.environ.items() if name != "TMUX"}
        self.pid_file, self.status_file = directory / "run.pid", directory / "run.status"
        run = shlex.join(["env", "LC_ALL=C", *START, str(executable), *args])
        self.tmux("new-session", "-d", "-x", str(columns), "-y", "50",
                  f"{run} & echo $! >{shlex.quote(str(self.pid_file))}.part && "
                  f"mv {shlex.quote(str(self.pid_file))}.part {shlex.quote(str(self.pid_file))}; "
                  f"wait $!; echo $? >{shlex.quote(str(self.status_file))}")
        deadline = time.monotonic() + TIMEOUT
        while not self.pid_file.exists():
            if time.monotonic() > deadline:
                raise Failed("the window's shell did not start the run")
            time.sleep(0.01)
        self.pid = int(self.pid_file.read_text())

    def tmux(self, *arguments) -> str:
        done = subprocess.run([*self.tmux_command, *arguments], capture_output=True, text=True,
                              env=self.environment, timeout=TIMEOUT)
        if done.returncode != 0:
            raise Failed(f"tmux {' '.join(arguments)}: {done.stderr}")
        return done.stdout

    def lines(self) -> list:
        """What the window shows and has scrolled away, wrapped rows joined, without trailing
        blanks, blank rows at its end or tmux's own note that the program has ended."""
        lines = [line.rstrip(" ") for line in self.tmux("capture-pane", "-p", "-J", "-S", "-")
                 .splitlines() if not line.startswith("Pane is dead")]
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def signal(self, number: int):
        try:
            os.kill(self.pid, number)
        except ProcessLookupError:
            raise Failed(f"the run ended too soon, showing {self.lines()}") from None

    def wait_until(self, shown: re.Pattern):
        deadline = time.monotonic() + TIMEOUT
        while not any(shown.search(line) for line in self.lines()):
            if time.monotonic() > deadline:
                raise Failed(f"waited in vain for {shown.pattern!r}: {self.lines()}")
            time.sleep(0.01)

    def status(self) -> int:
        """The program's exit status once it has ended, as its shell tells it."""
        deadline = time.monotonic() + TIMEOUT
        while not (self.status_file.exists() and self.status_file.read_text().endswith("\n")):
            if time.monotonic() > deadline:
                raise Failed(f"the run did not end: {self.lines()}")
            time.sleep(0.05)
        return int(self.status_file.read_text())

    def close(self):
        subprocess.run([*self.tmux_command, "kill-server"], capture_output=True,
                       env=self.environment, timeout=TIMEOUT)


def narrowing_the_terminal_leaves_only_the_report(executable: Path, directory: Path):
    """Drawn at 100 columns, then narrowed to 30 while the line stands, which rewraps it onto two
    rows: after the run, the window holds the report's eight lines and nothing of the line."""
    if shutil.which("tmux") is None:
        raise Skipped("tmux is not installed")
    window = TmuxWindow(executable, LONG_RANGE, 100, directory)
    try:
        window.wait_until(re.compile(r"^performance start is: "))
        window.signal(signal.SIGSTOP)
        time.sleep(PAUSE)
        window.signal(signal.SIGCONT)
        window.wait_until(re.compile(r"% done, \d+ lines, "))
        window.signal(signal.SIGSTOP)
        window.tmux("resize-window", "-x", "30")
        narrowed = window.lines()
        window.signal(signal.SIGCONT)
        if not any("% done" in line for line in narrowed):
            raise Failed(f"the scan ended before the window was narrowed: {narrowed}")
        status = window.status()
        shown = window.lines()
    finally:
        # A program that a failure left stopped would outlive its window's server.
        with contextlib.suppress(ProcessLookupError):
            os.kill(window.pid, signal.SIGCONT)
        window.close()
    plain_status, plain_stdout, _, _ = without_drawings(executable, LONG_RANGE, directory)
    report = [times_removed(line).decode() for line in plain_stdout.split(b"\r\n")[:-1]]
    if status != plain_status or [times_removed(line.encode()).decode() for line in shown] != report:
        raise Failed(f"status {status}; the window holds {shown} instead of the report {report}")


CASES = [narrowing_the_terminal_leaves_only_the_report, shown_then_erased_before_the_stop_line, fits_any_width_and_leaves_only_the_report,
         ctrl_c_in_a_narrow_terminal_leaves_no_row_of_the_line, short_run_shows_nothing,
         ctrl_c_blanks_the_line_and_keeps_the_old_file]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--executable", type=Path, required=True)
    options = parser.parse_args()
    failures = 0
    for case in CASES:
        with tempfile.TemporaryDirectory(prefix="primerange-e2e-") as scratch:
            directory = Path(scratch)
            executable = LinuxPlatform().install(options.executable, directory)
            name = case.__name__.replace("_", " ")
            try:
                case(executable, directory)
                print(f"ok      {name}")
            except Skipped as reason:
                print(f"skipped {name}: {reason}")
            except Exception as failure:  # a broken case is reported like a failing one
                failures += 1
                detail = str(failure) if isinstance(failure, Failed) else traceback.format_exc()
                print(f"FAILED  {name}\n    {detail}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
