"""The Linux build of primerange as the end-to-end cases see it.

Everything the cases need to know about an operating system is here; a platform object for
another build (the Windows executable under Wine, say) offers the same three operations:

  install(binary, directory) -> Path
      puts a copy of the program into directory and gives the path it is started by.
  context(executable) -> dict of bytes
      what the program's output holds for that copy, by name:
        "executable"   the full path as the banner and the first closing line show it
        "module"       the module name in a failure report
        "result path"  the result file's absolute path as a file-creation failure names it
        "text: is a directory", "text: access denied", "text: link loop",
        "text: no current directory"
                       the system's texts for those creation failures, without a final period
        "io: device full", "io: reader gone", "io: no standard output", "io: terminal gone"
                       the message of a console write to a full device, to a pipe whose
                       reader has gone, with no standard output, and to a terminal whose other
                       end has gone, without a final period
  prepare(place, launch, context) -> function(args) -> harness.Outcome
      sets up what the launch needs in the case's directory (links, capture files) before
      the harness takes its listing of the files, and gives the function that starts the
      program and collects its streams. Raises harness.Skip for a launch it cannot give.

Under Wine the same names would hold a Z:\\ path, "primerange.exe", the texts that
FormatMessage gives and the Windows error codes in "I/O error N".
"""

import atexit
import fcntl
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tty
from pathlib import Path

import e2e_harness as harness

NOBODY = 65534
RUN_TIMEOUT = 60
# How long lines that are due on a terminal may take to arrive there.
LINE_WAIT = 10
# Bounds of the search for the address space a run with an empty range needs.
SMALLEST_ADDRESS_SPACE = 1 << 20
LARGEST_ADDRESS_SPACE = 1 << 30
ADDRESS_SPACE_STEP = 64 << 10
PAGE_SIZE = 4096
# The exit status the dynamic loader gives when it cannot load the program's libraries.
LOADER_FAILED = 127


class LinuxPlatform:
    def __init__(self):
        self._locale_directories = {}
        self._least_on_one = {}

    def install(self, binary: Path, directory: Path) -> Path:
        executable = directory / "primerange"
        shutil.copyfile(binary, executable)
        os.chmod(executable, 0o755)
        return executable

    def context(self, executable: Path) -> dict:
        # The program names itself by /proc/self/exe: the real path, whatever it was started by.
        real = os.fsencode(os.path.realpath(executable))
        return {
            "executable": real,
            "module": os.path.basename(real),
            "result path": os.path.dirname(real) + b"/" + os.fsencode(harness.RESULT_FILE_NAME),
            "text: is a directory": b"Is a directory",
            "text: access denied": b"Permission denied",
            "text: link loop": b"Too many levels of symbolic links",
            "text: no current directory": b"No such file or directory",
            "text: held by another run": b"Resource temporarily unavailable",
            "io: device full": b"I/O error 28",      # ENOSPC
            "io: reader gone": b"I/O error 32",      # EPIPE
            "io: no standard output": b"I/O error 105",
            "io: terminal gone": b"I/O error 5",     # EIO
        }

    def prepare(self, place: harness.Place, launch: harness.Launch, context: dict):
        environment = {name: value for name, value in os.environ.items()
                       if not name.startswith("LC_") and name not in ("LANG", "LOCPATH")}
        environment["LC_ALL"] = "C"
        if launch.time_zone is not None:
            environment["TZ"] = launch.time_zone
        command, directory = self._start_command(place, launch, environment)
        real_directory = place.received.get(harness.REAL_DIRECTORY)
        if real_directory is not None and len(real_directory) >= os.pathconf("/", "PC_PATH_MAX"):
            if os.environ.get("PRIMERANGE_E2E_SANITIZED") == "1":
                raise harness.Skip("the executable is built with AddressSanitizer, which warns "
                                   "on stderr when the system cannot name the executable")
            # The system cannot name the executable: the program knows itself by its start
            # name, and its failures name the directory as getcwd finds it, however long.
            context["executable"] = os.fsencode(command[-1])
            context["result path"] = (real_directory + b"/" +
                                      os.fsencode(harness.RESULT_FILE_NAME))
        if launch.started == harness.FROM_REMOVED_DIRECTORY:
            # The program knows itself only by the name it was started by.
            context["executable"] = os.fsencode(command[-1])
            context["result path"] = (os.fsencode(os.path.dirname(command[-1])) + b"/" +
                                      os.fsencode(harness.RESULT_FILE_NAME))
        prefix = []
        limits = self._limits(place, launch, context, environment)
        if limits:
            prefix += ["prlimit", *limits, "--"]
        if launch.unprivileged:
            prefix += self._unprivileged(place, launch.supplementary_group)
        if launch.injected is not None:
            prefix += self._injecting(launch.injected)
            if os.environ.get("PRIMERANGE_E2E_SANITIZED") == "1":
                # LeakSanitizer cannot stop a traced process to look for leaks at its end.
                environment["ASAN_OPTIONS"] = ":".join(filter(None, [
                    environment.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        if launch.without_proc:
            prefix = self._without_proc() + prefix
        if launch.mounted_over_result is not None:
            prefix = self._mounted_over_result(place, launch.mounted_over_result) + prefix
        if launch.locale is not None:
            locale_directory = self._compiled_locale(launch.locale)
            environment["LOCPATH"] = locale_directory
            environment["LC_ALL"] = launch.locale + ".UTF-8"
            # glibc keeps a copy of LOCPATH that it never frees; a build with LeakSanitizer
            # would report it as the program's leak.
            environment["LSAN_OPTIONS"] = ":".join(filter(None, [
                environment.get("LSAN_OPTIONS"),
                "suppressions=" + os.path.join(locale_directory, "locpath.supp"),
                "print_suppressions=0"]))

        def start(args: list) -> harness.Outcome:
            limit = []
            if launch.memory_over_one_processor is not None:
                least = self._least_on_one_processor(place, args, environment)
                limit = ["prlimit", f"--as={least + launch.memory_over_one_processor}", "--"]
            with _Streams(launch, place.capture) as streams:
                process = subprocess.Popen(
                    limit + prefix + command + list(args), stdin=subprocess.DEVNULL,
                    stdout=streams.stdout, stderr=streams.stderr, cwd=directory,
                    env=environment, umask=launch.umask, preexec_fn=streams.in_child)
                return _run_to_end(process, streams, launch.interrupt_after_lines)
        return start

    @staticmethod
    def _start_command(place, launch, environment):
        if launch.started == harness.BY_FULL_PATH:
            return [str(place.executable)], place.root
        if launch.started == harness.BY_RELATIVE_PATH:
            return ["./" + place.executable.name], place.directory
        if launch.started == harness.BY_LINK:
            elsewhere = place.root / "elsewhere"
            elsewhere.mkdir()
            link = elsewhere / "started-by-link"
            os.symlink(place.executable, link)
            return [str(link)], elsewhere
        if launch.started == harness.BY_SEARCH_PATH:
            environment["PATH"] = f"{place.directory}:{environment.get('PATH', '')}"
            return [place.executable.name], place.root
        if launch.started == harness.BY_BARE_NAME_HERE:
            other = place.root / "on-search-path"
            other.mkdir()
            shutil.copy2(place.executable, other / place.executable.name)
            environment["PATH"] = f"{other}:{environment.get('PATH', '')}"
            execute_as_named = "import os, sys; os.execv(sys.argv[1], sys.argv[1:])"
            return [sys.executable, "-c", execute_as_named, place.executable.name], place.directory
        if launch.started == harness.FROM_REMOVED_DIRECTORY:
            # Below the capture directory, which is no part of the listing of files.
            removed = place.capture / "removed"
            removed.mkdir()
            relative = os.path.relpath(place.executable, removed)
            return ["sh", "-c", 'rmdir "$PWD" && exec "$0" "$@"', relative], removed
        raise ValueError(launch.started)

    def _limits(self, place, launch, context, environment) -> list:
        limits = []
        if launch.process_limit is not None:
            limits.append(f"--nproc={launch.process_limit}")
        if launch.open_files_limit is not None:
            limits.append(f"--nofile={launch.open_files_limit}")
        if launch.file_size_limit is not None:
            size = launch.file_size_limit
            limits.append(f"--fsize={context['file size limit'] if callable(size) else size}")
        if (launch.memory_headroom is not None or launch.memory_for_loading_only or
                launch.memory_over_one_processor is not None):
            if os.environ.get("PRIMERANGE_E2E_SANITIZED") == "1":
                raise harness.Skip("PRIMERANGE_E2E_SANITIZED=1: the executable is built "
                                   "with AddressSanitizer, which ends the process itself when "
                                   "memory runs out")
        if launch.memory_headroom is not None:
            needed = self._least_address_space(place.executable, environment, ADDRESS_SPACE_STEP,
                                               lambda status: status == 0)
            limits.append(f"--as={needed + launch.memory_headroom}")
        if launch.memory_for_loading_only:
            limits.append("--as=%d" % self._least_address_space(
                place.executable, environment, PAGE_SIZE, lambda status: status != LOADER_FAILED))
        return limits

    def _least_address_space(self, executable: Path, environment: dict, step: int,
                             gets_through, args: tuple = ("10", "5"), prefix: tuple = ()) -> int:
        """The least address space (to step) in which gets_through holds for the exit status
        of a run of args (the empty range 10 to 5 unless told) in the given environment, behind
        prefix, found by bisection on a copy of the executable."""
        with tempfile.TemporaryDirectory(prefix="primerange-e2e-") as scratch:
            copy = self.install(executable, Path(scratch))

            def passes(limit: int) -> bool:
                return gets_through(subprocess.run(
                    [*prefix, "prlimit", f"--as={limit}", "--", str(copy), *args],
                    stdin=subprocess.DEVNULL, capture_output=True, env=environment,
                    timeout=RUN_TIMEOUT).returncode)

            low, high = SMALLEST_ADDRESS_SPACE, LARGEST_ADDRESS_SPACE
            if passes(low) or not passes(high):
                raise RuntimeError("cannot find the address space a run of 10 to 5 needs")
            while high - low > step:
                middle = (low + high) // 2
                if passes(middle):
                    high = middle
                else:
                    low = middle
        return high

    def _least_on_one_processor(self, place, args: list, environment: dict) -> int:
        """The least address space (to ADDRESS_SPACE_STEP) in which a run of args completes on
        one processor, found by bisection on a copy of the executable, once for each args."""
        processors = sorted(os.sched_getaffinity(0))
        if len(processors) < 2:
            raise harness.Skip("one processor: there are no others to compare it with")
        key = tuple(args)
        if key not in self._least_on_one:
            self._least_on_one[key] = self._least_address_space(
                place.executable, environment, ADDRESS_SPACE_STEP, lambda status: status == 0,
                args, ["taskset", "-c", str(processors[0])])
        return self._least_on_one[key]

    @staticmethod
    def _unprivileged(place, supplementary_group=None) -> list:
        """Root may write any file whatever its mode; the run then becomes user nobody, with
        no group but its own and the supplementary one asked for. The case directory must be
        reachable for that user."""
        os.chmod(place.root, 0o755)
        if os.geteuid() != 0:
            if supplementary_group is not None:
                raise harness.Skip("only root can give a run a group of its choice")
            return []
        groups = ("--clear-groups" if supplementary_group is None
                  else f"--groups={supplementary_group}")
        return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", groups, "--"]

    @staticmethod
    def _injecting(fault: str) -> list:
        if shutil.which("strace") is None:
            raise harness.Skip("strace is not installed")
        return ["strace", "-qq", "-o", "/dev/null", "-e", "inject=" + fault, "--"]

    @staticmethod
    def _without_proc() -> list:
        """A mount namespace of the run's own, with an empty file system over /proc."""
        if os.environ.get("PRIMERANGE_E2E_SANITIZED") == "1":
            raise harness.Skip("the executable is built with AddressSanitizer, which cannot "
                               "start without /proc")
        if os.geteuid() != 0 or shutil.which("unshare") is None:
            raise harness.Skip("hiding /proc needs root and unshare")
        return ["unshare", "--mount", "--propagation", "private", "--",
                "sh", "-c", 'mount -t tmpfs no-proc /proc && exec "$@"', "sh"]

    @staticmethod
    def _mounted_over_result(place, relative: str) -> list:
        """A mount namespace of the run's own, with the file at relative bind-mounted over the
        result file's name."""
        if os.geteuid() != 0 or shutil.which("unshare") is None:
            raise harness.Skip("mounting a file needs root and unshare")
        return ["unshare", "--mount", "--propagation", "private", "--",
                "sh", "-c", 'mount --bind "$1" "$2" && shift 2 && exec "$@"', "sh",
                str(place.directory / relative), str(place.directory / harness.RESULT_FILE_NAME)]

    def _compiled_locale(self, name: str) -> str:
        if name not in self._locale_directories:
            directory = tempfile.mkdtemp(prefix="primerange-e2e-locale-")
            atexit.register(shutil.rmtree, directory, True)
            compiled = os.path.join(directory, name + ".UTF-8")
            try:
                built = subprocess.run(["localedef", "-i", name, "-f", "UTF-8", compiled],
                                       capture_output=True, text=True, timeout=RUN_TIMEOUT)
            except FileNotFoundError:
                raise harness.Skip("localedef is not installed") from None
            # localedef reports warnings with status 1 and still writes the locale.
            if not os.path.isdir(compiled):
                raise harness.Skip(f"localedef could not build {name}.UTF-8 "
                                   f"(status {built.returncode}): {built.stderr.strip()}")
            Path(directory, "locpath.supp").write_text("leak:__argz_add_sep\n")
            self._locale_directories[name] = directory
        return self._locale_directories[name]


def _run_to_end(process: subprocess.Popen, streams: "_Streams",
                interrupt_after_lines=None) -> harness.Outcome:
    """The outcome of a process just started on streams: interrupted once the terminal shows
    interrupt_after_lines lines, where given, then waited for, and killed should anything fail
    on the way."""
    try:
        streams.started()
        if interrupt_after_lines is not None:
            streams.await_terminal_lines(interrupt_after_lines)
            process.send_signal(signal.SIGINT)
        stdout, stderr = process.communicate(timeout=RUN_TIMEOUT)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return harness.Outcome(process.returncode, *streams.collect(stdout, stderr))


class _Streams:
    """The standard output and error of one run, as the launch asks for them."""

    def __init__(self, launch: harness.Launch, capture: Path):
        self.launch = launch
        self.capture = capture
        self.stdout = subprocess.PIPE
        self.stderr = subprocess.PIPE
        self._close_in_child = []
        self._close_after_start = []
        self._terminal = None
        self._terminal_output = b""
        self._files = {}
        self._slow_pipe = None

    def __enter__(self):
        stdout, stderr = self.launch.stdout, self.launch.stderr
        if stdout in (harness.SHARED_FILE, harness.SHARED_TERMINAL) and stderr != harness.PIPE:
            raise ValueError("a shared stream takes standard error with it")
        if stdout == harness.FILE:
            self.stdout = self._file("stdout")
        elif stdout == harness.SHARED_FILE:
            self.stdout = self.stderr = self._file("stdout and stderr")
        elif stdout in (harness.TERMINAL, harness.SHARED_TERMINAL):
            self._terminal, follower = os.openpty()
            tty.setraw(follower)  # no translation of line ends
            self._close_after_start.append(follower)
            self.stdout = follower
            if stdout == harness.SHARED_TERMINAL:
                self.stderr = follower
        elif stdout == harness.FULL_DEVICE:
            self.stdout = os.open("/dev/full", os.O_WRONLY)
            self._close_after_start.append(self.stdout)
        elif stdout == harness.BROKEN_PIPE:
            reader, self.stdout = os.pipe()
            os.close(reader)
            self._close_after_start.append(self.stdout)
        elif stdout == harness.CLOSED:
            self.stdout = subprocess.DEVNULL
            self._close_in_child.append(1)
        elif stdout == harness.SLOW_PIPE:
            self._slow_pipe = _SlowPipe()
            self.stdout = self._slow_pipe.writer
            self._close_after_start.append(self.stdout)
        elif stdout == harness.HUNG_UP_TERMINAL:
            leader, self.stdout = os.openpty()
            os.close(leader)
            self._close_after_start.append(self.stdout)
        if stderr == harness.CLOSED:
            self.stderr = subprocess.DEVNULL
            self._close_in_child.append(2)
        return self

    def _file(self, name: str) -> int:
        path = self.capture / name
        descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666)
        os.chmod(path, 0o666)  # writable also for an unprivileged run
        self._files[name] = path
        self._close_after_start.append(descriptor)
        return descriptor

    def in_child(self):
        # The interrupt key's default handling, even when the tests run with it ignored.
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        for descriptor in self._close_in_child:
            os.close(descriptor)

    def started(self):
        for descriptor in self._close_after_start:
            os.close(descriptor)
        self._close_after_start = []
        if self._slow_pipe is not None:
            self._slow_pipe.drain()

    def collect(self, stdout, stderr):
        """(stdout, stderr) as read back; None for a stream that cannot be read."""
        if self.launch.stdout in (harness.TERMINAL, harness.SHARED_TERMINAL):
            stdout = self._drain_terminal()
        elif self.launch.stdout == harness.FILE:
            stdout = self._files["stdout"].read_bytes()
        elif self.launch.stdout == harness.SHARED_FILE:
            stdout = self._files["stdout and stderr"].read_bytes()
        elif self.launch.stdout == harness.SLOW_PIPE:
            stdout = self._slow_pipe.received()
        elif self.launch.stdout != harness.PIPE:
            stdout = None
        if self.launch.stderr != harness.PIPE or self.launch.stdout in (
                harness.SHARED_FILE, harness.SHARED_TERMINAL):
            stderr = None
        return stdout, stderr

    def await_terminal_lines(self, count: int):
        """Reads the terminal while the program runs, until count lines have arrived or none
        has come for LINE_WAIT seconds; what arrived is compared after the run."""
        if self._terminal is None:
            raise ValueError("lines can be awaited only on a terminal")
        while self._terminal_output.count(harness.CRLF) < count:
            ready, _, _ = select.select([self._terminal], [], [], LINE_WAIT)
            if not ready:
                return
            self._terminal_output += os.read(self._terminal, 4096)

    def _drain_terminal(self) -> bytes:
        while True:
            try:
                chunk = os.read(self._terminal, 4096)
            except OSError:  # EIO once every writer has gone and the buffer is empty
                break
            if not chunk:
                break
            self._terminal_output += chunk
        return self._terminal_output

    def __exit__(self, *exception):
        for descriptor in self._close_after_start:
            os.close(descriptor)
        if self._terminal is not None:
            os.close(self._terminal)
        if self._slow_pipe is not None:
            self._slow_pipe.close()
        return False


class _SlowPipe:
    """A pipe left non-blocking for the writer, as some parents leave it, and filled to the brim
    before the run, then read a little at a time: the run's first writes find it full."""

    CAPACITY = 4096
    PIECE = 256
    PAUSE = 0.02
    FIRST_PAUSE = 0.3  # long enough for the run to reach its first write

    def __init__(self):
        self.reader, self.writer = os.pipe()
        fcntl.fcntl(self.writer, fcntl.F_SETPIPE_SZ, self.CAPACITY)
        os.set_blocking(self.writer, False)
        self.filler = b""
        while True:
            try:
                self.filler += b"#" * os.write(self.writer, b"#" * self.PIECE)
            except BlockingIOError:
                break
        self._data = b""
        self._thread = None

    def drain(self):
        def read():
            time.sleep(self.FIRST_PAUSE)
            while chunk := os.read(self.reader, self.PIECE):
                self._data += chunk
                time.sleep(self.PAUSE)
        self._thread = threading.Thread(target=read, daemon=True)
        self._thread.start()

    def received(self) -> bytes:
        """What the run wrote after the filler (all that came, if the filler is not intact)."""
        self._thread.join(RUN_TIMEOUT)
        if self._data.startswith(self.filler):
            return self._data[len(self.filler):]
        return self._data

    def close(self):
        if self._thread is not None:
            self._thread.join(RUN_TIMEOUT)
        os.close(self.reader)
