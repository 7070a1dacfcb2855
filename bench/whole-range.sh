#!/usr/bin/env bash
# A benchmark, never run in CI: runs one range (the whole one, 0 2147483647, unless told
# otherwise) with the Linux build and the 32-bit Windows build under Wine, and the 64-bit Windows
# build too when it is there; prints each one's wall time, peak memory, result lines, file size
# and the sha256 of its result file, and says whether the result files are identical.
#
# Usage: bench/whole-range.sh [FIRST LAST]
# Builds used: build/release/primerange
# (cmake --preset release && cmake --build --preset release), build/windows-x86/primerange.exe
# (cmake --workflow --preset windows-x86) and, if present, build/windows/primerange.exe.
#
# Peak memory is the largest resident set of the process as Linux sees it (/usr/bin/time). A
# Windows program under Wine is a Linux process of its own, so that includes Wine's share of the
# process (its DLLs and heaps), not the Wine server's. The Wine server is started before the
# measured run, so that no part of Wine's start-up is counted.
#
# The hash covers the result file without its last line, the elapsed time, which differs from
# run to run; the whole range takes minutes per build and writes 2.25 GB per result file.
set -euo pipefail
cd "$(dirname "$0")/.."

first=${1:-0}
last=${2:-2147483647}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A hashes

# measure NAME COMMAND...: runs the command (whose program lies in $work/NAME/) and prints its
# row of the table.
measure() {
    local name=$1
    shift
    /usr/bin/time -f '%e %M' -o "$work/$name.time" "$@" "$first" "$last" >/dev/null
    local seconds peak_kib
    read -r seconds peak_kib <"$work/$name.time"
    local result="$work/$name/vorantek30_dos_lumbra.txt"
    hashes[$name]=$(head -n -1 "$result" | sha256sum | cut -d' ' -f1)
    printf '| %s | %s s | %s MiB | %s | %s | %s |\n' "$name" "$seconds" \
        "$(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }')" \
        "$(wc -l <"$result")" "$(stat -c %s "$result")" "${hashes[$name]}"
    rm "$result"
}

# windows NAME BUILD-DIRECTORY ARCH LOADER: measures the Windows build of that directory.
windows() {
    local name=$1 build=$2 arch=$3 loader=$4
    mkdir "$work/$name"
    cp "$build/primerange.exe" "$work/$name/"
    # Makes the prefix if need be and starts its server, outside the measured run.
    cmake/wine-run.sh "$PWD/$build/wine-prefix" "$arch" "$loader" "$work/$name/primerange.exe" \
        0 0 >/dev/null
    measure "$name" env WINEPREFIX="$PWD/$build/wine-prefix" WINEARCH="$arch" WINEDEBUG=-all \
        "$loader" "$work/$name/primerange.exe"
}

echo "Range $first to $last"
echo
echo "| build | wall time | peak memory | result lines | file size (bytes) | sha256 without the elapsed line |"
echo "|---|---|---|---|---|---|"
mkdir "$work/linux"
cp build/release/primerange "$work/linux/"
measure linux "$work/linux/primerange"
windows win32 build/windows-x86 win32 /usr/lib/wine/wine
if [[ -f build/windows/primerange.exe ]]; then
    windows win64 build/windows win64 /usr/lib/wine/wine64
fi

echo
if [[ $(printf '%s\n' "${hashes[@]}" | sort -u | wc -l) -eq 1 ]]; then
    echo "The result files are identical."
else
    echo "The result files differ."
    exit 1
fi
