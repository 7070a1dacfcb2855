"""The Linux build of primerange started in an empty root: a chroot holding nothing but the
executable (and, for another processor's build, the static emulator that runs it), as the
release archive's static executable must run on any distribution. Used as
primerange_e2e.py --platform platform_empty_root.py; the cases that need more than a bare
start (other start names, limits, another user, injected faults) are skipped.

PRIMERANGE_E2E_EMULATOR names a statically linked emulator (qemu-aarch64-static) to start the
executable with; it is copied into the root beside it.
"""

import dataclasses
import os
import shutil
import subprocess
from pathlib import Path

import e2e_harness as harness
from platform_linux import LinuxPlatform, _Streams, _run_to_end

EMULATOR = os.environ.get("PRIMERANGE_E2E_EMULATOR")
# Where the root holds a compiled locale for a run under one.
LOCALE_DIRECTORY = "locale"


class Platform(LinuxPlatform):
    def install(self, binary: Path, directory: Path) -> Path:
        if os.geteuid() != 0 or shutil.which("chroot") is None:
            raise harness.Skip("an empty root needs root and chroot")
        return super().install(binary, directory)

    def context(self, executable: Path) -> dict:
        # Inside the root the executable is /primerange and its directory is "/".
        context = super().context(executable)
        context["executable"] = b"/" + os.fsencode(executable.name)
        context["module"] = os.fsencode(executable.name)
        context["result path"] = b"/" + os.fsencode(harness.RESULT_FILE_NAME)
        return context

    def prepare(self, place: harness.Place, launch: harness.Launch, context: dict):
        self._only_a_bare_start(launch)
        environment = {"PATH": "/", "LC_ALL": "C"}
        command = [shutil.which("chroot"), str(place.directory)]
        if EMULATOR:
            shutil.copyfile(EMULATOR, place.directory / "emulator")
            os.chmod(place.directory / "emulator", 0o755)
            command.append("/emulator")
        command.append("/" + place.executable.name)
        if launch.locale is not None:
            shutil.copytree(self._compiled_locale(launch.locale),
                            place.directory / LOCALE_DIRECTORY)
            environment["LOCPATH"] = "/" + LOCALE_DIRECTORY
            environment["LC_ALL"] = launch.locale + ".UTF-8"

        def start(args: list) -> harness.Outcome:
            with _Streams(launch, place.capture) as streams:
                process = subprocess.Popen(
                    command + list(args), stdin=subprocess.DEVNULL, stdout=streams.stdout,
                    stderr=streams.stderr, env=environment, umask=launch.umask,
                    preexec_fn=streams.in_child)
                return _run_to_end(process, streams)
        return start

    @staticmethod
    def _only_a_bare_start(launch: harness.Launch):
        if launch.started != harness.BY_FULL_PATH:
            raise harness.Skip("an empty root holds no other name to start the program by")
        # Streams, umask and locale as the case asks; anything else (limits, another user,
        # faults, mounts) needs more than the root holds.
        bare = dataclasses.replace(launch, stdout=harness.PIPE, stderr=harness.PIPE,
                                   umask=harness.Launch.umask, locale=None)
        if bare != harness.Launch():
            raise harness.Skip("the empty root tries a bare start only")
