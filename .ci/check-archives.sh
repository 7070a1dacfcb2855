#!/usr/bin/env bash
# Checks the release archives that `cmake --workflow --preset package` made: all four are there,
# each holds the executable, README, LICENSE and the manual, each archive's documents speak of
# its own system and archive to its user and name no other archive they are not about, the
# Linux executables are static-pie without debug information or the builder's paths and the
# offset a failure prints names a function with addr2line, and the Windows documents are plain
# ASCII text whose PowerShell examples run there.
# Usage: .ci/check-archives.sh BUILD-DIRECTORY VERSION   (e.g. build/package 1.0.0)
#   The arm64 executable runs under qemu-aarch64-static and is read by aarch64-linux-gnu-addr2line.
set -euo pipefail

build="${1:?usage: $0 BUILD-DIRECTORY VERSION}"
packages="$build/packages"
version=${2:?usage: $0 BUILD-DIRECTORY VERSION}
sources=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
failed=0

# check ARCHIVE-NAME LISTING-COMMAND MEMBER...
check() {
    local name=$1 list=$2
    shift 2
    local archive="$packages/primerange-$version-$name"
    if [[ ! -f $archive ]]; then
        echo "missing: $archive"
        failed=1
        return
    fi
    local members
    members=$($list "$archive")
    for member in "$@"; do
        if ! grep -qx "primerange-$version-${name%%.*}/$member" <<<"$members"; then
            echo "$archive lacks $member"
            failed=1
        fi
    done
}

zip_members() { python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$1"; }
tar_members() { tar -tzf "$1"; }

windows_members=(primerange.exe README.txt LICENSE.txt primerange.txt)
check win64.zip zip_members "${windows_members[@]}"
check win32.zip zip_members "${windows_members[@]}"
linux_members=(bin/primerange share/man/man1/primerange.1 share/doc/primerange/README.md
               share/doc/primerange/result-file.md share/doc/primerange/LICENSE)
check linux-x86_64.tar.gz tar_members "${linux_members[@]}"
check linux-aarch64.tar.gz tar_members "${linux_members[@]}"

# document ARCHIVE-NAME MEMBER: the member's text on standard output.
document() {
    python3 - "$packages/primerange-$version-$1" "primerange-$version-${1%%.*}/$2" <<'PYTHON'
import sys, tarfile, zipfile
archive, member = sys.argv[1:]
if archive.endswith(".zip"):
    data = zipfile.ZipFile(archive).read(member)
else:
    data = tarfile.open(archive).extractfile(member).read()
sys.stdout.buffer.write(data)
PYTHON
}

# says ARCHIVE-NAME MEMBER WHAT PATTERN: the member must hold a line that matches.
says() {
    if ! document "$1" "$2" | grep -qE -- "$4"; then
        echo "$1: $2 does not say $3"
        failed=1
    fi
}

# never_says ARCHIVE-NAME MEMBER PATTERN: no line of the member may match.
never_says() {
    local found
    if found=$(document "$1" "$2" | grep -nE -- "$3"); then
        echo "$1: $2 speaks of another system: $found"
        failed=1
    fi
}

# Every line of a Windows document ends in CR LF.
crlf_only() {
    if document "$1" "$2" | python3 -c 'import sys; d = sys.stdin.buffer.read(); sys.exit(d.replace(b"\r\n", b"").count(b"\n") != 0 or not d.endswith(b"\r\n"))'; then
        return
    fi
    echo "$1: $2 has lines that do not end in CR LF"
    failed=1
}

# type in cmd and Notepad show any code page's ASCII alike, and nothing beyond it.
ascii_only() {
    local found
    if found=$(document "$1" "$2" | LC_ALL=C grep -naP '[^\x00-\x7F]'); then
        echo "$1: $2 holds bytes beyond ASCII: $found"
        failed=1
    fi
}

# PowerShell runs a program of the current folder only as .\primerange.exe: no example under a
# heading that names PowerShell (a line ending in a colon, up to the next line indented no
# deeper) and none after "PowerShell ...:" on one line may start with the bare name.
powershell_examples_run() {
    local found
    if found=$(document "$1" "$2" | python3 -c '
import re, sys
heading = None  # the indent of a PowerShell heading whose examples follow
for number, text in enumerate(sys.stdin.read().splitlines(), 1):
    indent = len(text) - len(text.lstrip())
    if text.strip() and heading is not None and indent <= heading:
        heading = None
    if heading is not None and re.match(r"\s*primerange\.exe\b", text):
        print(f"{number}: {text.strip()}")
    if re.search(r"PowerShell[^:]*:\s*primerange\.exe\b", text):
        print(f"{number}: {text.strip()}")
    if "PowerShell" in text and text.rstrip().endswith(":"):
        heading = indent
'); [[ -n $found ]]; then
        echo "$1: $2 shows PowerShell a bare primerange.exe: $found"
        failed=1
    fi
}

# static_executable ARCHIVE-NAME MACHINE: the archive's bin/primerange is a 64-bit static-pie
# ELF executable (position-independent, naming no dynamic loader) for the ELF machine number
# MACHINE (62 x86-64, 183 arm64), with a symbol table, no debug information and no mention of
# the sources' directory.
static_executable() {
    local found
    if found=$(document "$1" bin/primerange | python3 -c '
import struct, sys
data = sys.stdin.buffer.read()
if data[:5] != b"\x7fELF\x02":
    sys.exit("no 64-bit ELF file")
kind, machine = struct.unpack_from("<HH", data, 16)
phoff, shoff = struct.unpack_from("<QQ", data, 32)
phentsize, phnum, shentsize, shnum, shstrndx = struct.unpack_from("<HHHHH", data, 54)
if machine != int(sys.argv[1]):
    sys.exit(f"for ELF machine {machine}")
if kind != 3:  # ET_DYN: what the kernel may load anywhere
    sys.exit("not position-independent")
if any(struct.unpack_from("<I", data, phoff + i * phentsize)[0] == 3  # PT_INTERP
       for i in range(phnum)):
    sys.exit("dynamically linked")
names_at = struct.unpack_from("<Q", data, shoff + shstrndx * shentsize + 24)[0]
def name(i):
    start = names_at + struct.unpack_from("<I", data, shoff + i * shentsize)[0]
    return data[start:data.index(b"\0", start)].decode()
sections = [name(i) for i in range(shnum)]
if any(s.startswith(".debug") for s in sections):
    sys.exit("with debug information")
if ".symtab" not in sections:
    sys.exit("without a symbol table")
if sys.argv[2] and sys.argv[2].encode() in data:
    sys.exit(f"naming the directory of the sources, {sys.argv[2]}")
' "$2" "$sources" 2>&1); then
        return
    fi
    echo "$1: bin/primerange is no static-pie executable for ELF machine $2 as released: $found"
    failed=1
}

# offsets_named ARCHIVE-NAME ADDR2LINE [EMULATOR]: a failure of the archive's own executable,
# unpacked, prints an offset that addr2line -f reads as printed and names the function by that
# raised it: the one that reads a bound.
offsets_named() {
    local name=$1 addr2line=$2 emulator=${3:-} folder report offset function
    folder=$(mktemp -d)
    tar -xzf "$packages/primerange-$version-$1" -C "$folder"
    local executable="$folder/primerange-$version-${name%%.*}/bin/primerange"
    report=$($emulator "$executable" 12a 5 2>&1 >/dev/null | tr -d '\r' || true)
    offset=$(sed -n 's/^Exception EConvertError in module primerange at \([0-9A-F]\{8\}\)\.$/\1/p' <<<"$report")
    if [[ -z $offset ]]; then
        echo "$name: bin/primerange 12a 5 reported no offset: $report"
        failed=1
    else
        function=$("$addr2line" -f -e "$executable" "$offset" | head -n 1)
        if [[ $function != *TextToInteger* ]]; then
            echo "$name: addr2line -f -e bin/primerange $offset names $function, not the bound's reader"
            failed=1
        fi
    fi
    rm -rf "$folder"
}

# windows_version ZIP: the zip's primerange.exe asks for Windows 6.0 (Vista), whose calls it
# makes, as its operating system and subsystem version, so that an older Windows refuses it.
windows_version() {
    local found
    if found=$(document "$1" primerange.exe | python3 -c '
import struct, sys
data = sys.stdin.buffer.read()
header, = struct.unpack_from("<I", data, 0x3C)
optional = header + 4 + 20  # after the signature and the file header
system = struct.unpack_from("<HH", data, optional + 40)
subsystem = struct.unpack_from("<HH", data, optional + 48)
if data[header:header + 4] != b"PE\0\0" or system != (6, 0) or subsystem != (6, 0):
    sys.exit(f"operating system {system}, subsystem {subsystem}")
' 2>&1); then
        return
    fi
    echo "$1: primerange.exe does not ask for Windows 6.0: $found"
    failed=1
}

# Each archive's documents name it and, beyond the Windows zips naming each other to tell which
# to pick, no other archive: a document copied from another archive names that one.
archive_names=(linux-x86_64.tar.gz linux-aarch64.tar.gz win64.zip win32.zip)
names_no_other() {
    local own=$1 member=$2 other found
    for other in "${archive_names[@]}"; do
        if [[ $other == "$own" || ($own == win*.zip && $other == win*.zip) ]]; then
            continue
        fi
        if found=$(document "$own" "$member" | grep -nF "primerange-$version-${other%%.*}"); then
            echo "$own: $member names another archive, $other: $found"
            failed=1
        fi
    done
}

# Linux, POSIX shells and the packages of Debian have no place in a Windows archive.
not_windows='LC_TIME|/usr/|/home/|SIGINT|errno|addr2line|apt-get|Debian|\$ build/|man1'
for zip in win64.zip win32.zip; do
    if [[ ! -f $packages/primerange-$version-$zip ]]; then
        continue
    fi
    for member in primerange.txt README.txt LICENSE.txt; do
        crlf_only "$zip" "$member"
        ascii_only "$zip" "$member"
    done
    for member in primerange.txt README.txt; do
        powershell_examples_run "$zip" "$member"
        never_says "$zip" "$member" "$not_windows"
        says "$zip" "$member" "where its time separator comes from" 'regional settings'
        says "$zip" "$member" "what Ctrl\+C does" 'Ctrl\+C'
        says "$zip" "$member" "how PowerShell takes a dollar sign" "[.][\\\\]primerange[.]exe '[\$]10'"
    done
    # cmd passes single quotes on: an example for cmd has none.
    never_says "$zip" primerange.txt "^ +(In cmd: +)?primerange\.exe .*'"
    never_says "$zip" README.txt "^ +primerange\.exe .*'"
    says "$zip" README.txt "which zip it is" "This zip is primerange-$version-${zip%%.*}\\.zip"
    says "$zip" README.txt "the oldest Windows it runs on" 'Windows Vista'
    windows_version "$zip"
    for member in primerange.txt README.txt; do
        names_no_other "$zip" "$member"
    done
    says "$zip" README.txt "which zip to pick" 'win64\.zip is for 64-bit'
    says "$zip" README.txt "when the 32-bit zip is the one" '32-bit operating system'
    says "$zip" README.txt "how to open a console in the folder" 'address bar'
    says "$zip" README.txt "what a double-click does" '^Double-click'
    says "$zip" README.txt "how to keep it to one processor in view" 'start /b /wait /affinity 1'
    says "$zip" primerange.txt "how to ask for help" '/\?'
    says "$zip" primerange.txt "its options" '^OPTIONS' 
    says "$zip" primerange.txt "its failures" '^DIAGNOSTICS'
    says "$zip" primerange.txt "what else to use" '^SEE ALSO'
done
for linux in linux-x86_64.tar.gz linux-aarch64.tar.gz; do
    if [[ ! -f $packages/primerange-$version-$linux ]]; then
        continue
    fi
    for section in DIAGNOSTICS 'SEE ALSO'; do
        says "$linux" share/man/man1/primerange.1 "$section" "^\.SH $section"
    done
    says "$linux" share/man/man1/primerange.1 "where its time separator comes from" 'LC_TIME'
    says "$linux" share/man/man1/primerange.1 "its options" '^\.SH OPTIONS'
    says "$linux" share/man/man1/primerange.1 "how to put ~/.local/bin on PATH" 'PATH=.*\.local/bin'
    # The archive's user runs the program; building it is the sources' business.
    readme=share/doc/primerange/README.md
    says "$linux" "$readme" "its own archive's name" "^    tar -xzf primerange-$version-${linux%%.*}\\.tar\\.gz\$"
    says "$linux" "$readme" "how to install it" '^    install -D '
    says "$linux" "$readme" "how to remove it" '^    rm -f ~/\.local/bin/primerange '
    says "$linux" share/man/man1/primerange.1 "how to remove a copy from the archive" '^rm \\-f ~/\.local/bin/primerange '
    never_says "$linux" share/man/man1/primerange.1 'install_manifest|cmake'
    for member in "$readme" share/man/man1/primerange.1; do
        names_no_other "$linux" "$member"
    done
    says "$linux" "$readme" "how to run it from the archive" 'bin/primerange 1000 5000'
    says "$linux" "$readme" "how to put ~/.local/bin on PATH" 'PATH="\$HOME/\.local/bin:\$PATH"'
    says "$linux" "$readme" "where the result file goes" 'beside the executable'
    says "$linux" "$readme" "the usual failures" '^## When it fails'
    if document "$linux" "$readme" | grep -nE 'cmake|apt-get|libgtest|--preset'; then
        echo "$linux: $readme gives build instructions to a user of the built program"
        failed=1
    fi
done
for archive in linux-x86_64.tar.gz:62 linux-aarch64.tar.gz:183; do
    if [[ -f $packages/primerange-$version-${archive%:*} ]]; then
        static_executable "${archive%:*}" "${archive#*:}"
    fi
done
if [[ -f $packages/primerange-$version-linux-x86_64.tar.gz ]]; then
    offsets_named linux-x86_64.tar.gz addr2line
fi
if [[ -f $packages/primerange-$version-linux-aarch64.tar.gz ]]; then
    offsets_named linux-aarch64.tar.gz aarch64-linux-gnu-addr2line qemu-aarch64-static
fi

if ((failed)); then
    exit 1
fi
echo "all four release archives hold what they should, and their documents speak of their own system and archive"
