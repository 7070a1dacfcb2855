"""Checks the version resource of a Windows executable: its fixed file and product version and
the texts a user sees in the file's properties.

Usage: version_resource.py EXECUTABLE VERSION DESCRIPTION
VERSION is major.minor.patch. Exit status 0 when the resource says what it should, 1 otherwise.
"""

import struct
import sys
from pathlib import Path

FIXED_FILE_INFO_SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def text_value(data: bytes, key: str) -> str:
    """The value of the StringFileInfo entry named key (UTF-16, after padding), or "" when the
    resource has no such entry."""
    start = data.find((key + "\0").encode("utf-16-le"))
    if start < 0:
        return ""
    position = start + 2 * (len(key) + 1)
    while data[position:position + 2] == b"\0\0":
        position += 2
    end = position
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[position:end].decode("utf-16-le")


def fixed_versions(data: bytes) -> tuple:
    """The file and product versions of VS_FIXEDFILEINFO as (major, minor, patch, build)."""
    start = data.find(FIXED_FILE_INFO_SIGNATURE)
    if start < 0:
        return ()
    file_high, file_low, product_high, product_low = struct.unpack_from("<4I", data, start + 8)
    return tuple((high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)
                 for high, low in ((file_high, file_low), (product_high, product_low)))


def main() -> int:
    executable, version, description = sys.argv[1:]
    data = Path(executable).read_bytes()
    numbers = tuple(int(part) for part in version.split(".")) + (0,)
    expected = {
        "ProductName": "primerange",
        "ProductVersion": version,
        "FileVersion": version,
        "FileDescription": description,
        "OriginalFilename": "primerange.exe",
    }
    problems = [f"{key}: expected {value!r}, got {text_value(data, key)!r}"
                for key, value in expected.items() if text_value(data, key) != value]
    if fixed_versions(data) != (numbers, numbers):
        problems.append(f"fixed versions: expected {numbers} twice, got {fixed_versions(data)}")
    for problem in problems:
        print(problem)
    print("the version resource is " + ("wrong" if problems else "right"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
