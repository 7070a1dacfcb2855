"""What the end-to-end cases need to know of a Windows executable file: the width of its
addresses and where its code lies once loaded."""

import dataclasses
import struct
from pathlib import Path

_MACHINE_ADDRESS_BYTES = {0x014C: 4, 0x8664: 8}  # i386, x86-64
_SECTION_HEADER_SIZE = 40
_EXECUTABLE_SECTION = 0x20000000  # IMAGE_SCN_MEM_EXECUTE


@dataclasses.dataclass(frozen=True)
class Image:
    address_bytes: int
    # The executable sections, as offsets from the load address: (start, end) pairs.
    code: tuple

    def holds_code_at(self, offset: int) -> bool:
        return any(start <= offset < end for start, end in self.code)


def read_image(path: Path) -> Image:
    """The image of the executable file at path. Raises ValueError when it is no PE file of a
    machine named above."""
    data = path.read_bytes()
    (header,) = struct.unpack_from("<I", data, 0x3C)
    if data[:2] != b"MZ" or data[header:header + 4] != b"PE\0\0":
        raise ValueError(f"{path} is no PE executable")
    machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, header + 4)
    if machine not in _MACHINE_ADDRESS_BYTES:
        raise ValueError(f"{path} is for machine {machine:#x}")
    first = header + 24 + optional_size
    code = []
    for index in range(sections):
        size, start = struct.unpack_from("<II", data, first + index * _SECTION_HEADER_SIZE + 8)
        (flags,) = struct.unpack_from("<I", data, first + index * _SECTION_HEADER_SIZE + 36)
        if flags & _EXECUTABLE_SECTION:
            code.append((start, start + size))
    return Image(_MACHINE_ADDRESS_BYTES[machine], tuple(code))
