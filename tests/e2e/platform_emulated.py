"""The Linux build of primerange for another processor, started through a user-mode emulator
(qemu-aarch64 for the arm64 build): the Linux cases as platform_linux.py runs them, with the
emulator before the program. Used as primerange_e2e.py --platform platform_emulated.py, with
PRIMERANGE_E2E_EMULATOR naming the emulator.

What the emulator cannot give is skipped: it opens the program by the path it is given, never
through PATH; an address-space limit would measure the emulator's own reservations; and the
host's SIGRTMIN does not reach the program as the signal it is (qemu-user maps the real-time
signals to its own use).
"""

import dataclasses
import os
import re
import signal
from pathlib import Path

import e2e_harness as harness
from platform_linux import LinuxPlatform

EMULATOR = os.environ.get("PRIMERANGE_E2E_EMULATOR", "")
STARTED_BY_PATH = (harness.BY_FULL_PATH, harness.BY_RELATIVE_PATH, harness.BY_LINK)


class Platform(LinuxPlatform):
    def install(self, binary: Path, directory: Path) -> Path:
        if not EMULATOR:
            raise harness.Skip("PRIMERANGE_E2E_EMULATOR names no emulator")
        return super().install(binary, directory)

    def prepare(self, place: harness.Place, launch: harness.Launch, context: dict):
        if launch.started not in STARTED_BY_PATH:
            raise harness.Skip("the emulator opens the program by its path, never through PATH")
        if any(getattr(launch, field.name) != field.default
               for field in dataclasses.fields(launch) if field.name.startswith("memory_")):
            raise harness.Skip("an address-space limit would measure the emulator's own")
        sent = re.search(r"signal=(\d+)", launch.injected or "")
        if sent and int(sent.group(1)) == signal.SIGRTMIN:
            raise harness.Skip("the emulator does not pass SIGRTMIN on as itself")
        return super().prepare(place, launch, context)

    @staticmethod
    def _start_command(place, launch, environment):
        command, directory = LinuxPlatform._start_command(place, launch, environment)
        return [EMULATOR, *command], directory
