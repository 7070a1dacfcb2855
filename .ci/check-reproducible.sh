#!/usr/bin/env bash
# Checks that the release archives are reproducible: builds them twice with the package preset,
# from two clean clones of the last commit in directories of different names and depths, one
# after the other, under different umasks and time zones, and finds every archive and
# SHA256SUMS the same bytes in both, and SHA256SUMS right for them. The first clone's build
# stays, for the checks of what the archives hold.
# Usage: .ci/check-reproducible.sh WORK-DIRECTORY
#   The clones go to WORK-DIRECTORY/first/primerange and WORK-DIRECTORY/second/other/copy
#   (replacing what was there); uncommitted changes are in neither.
set -euo pipefail
cd "$(dirname "$0")/.."

work=${1:?usage: $0 WORK-DIRECTORY}
mkdir -p "$work"
work=$(cd "$work" && pwd)
first="$work/first/primerange"
second="$work/second/other/copy"
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
    echo "note: the working tree has uncommitted changes; the archives are made of the last commit"
fi

# build CLONE UMASK TIME-ZONE: a fresh clone of this repository's last commit, built there.
build() {
    rm -rf "$1"
    mkdir -p "$(dirname "$1")"
    (umask "$2" && git clone --quiet --no-hardlinks "$PWD" "$1" && cd "$1" && TZ=$3 cmake --workflow --preset package >"$1.log" 2>&1) || {
        cat "$1.log"
        echo "the package build in $1 failed"
        return 1
    }
}
build "$first" 022 UTC
build "$second" 077 Pacific/Auckland

packages=build/package/packages
names=$(cd "$first/$packages" && ls)
if [[ $names != "$(cd "$second/$packages" && ls)" ]]; then
    echo "the two builds made different files:" $names "/" $(cd "$second/$packages" && ls)
    exit 1
fi
failed=0
for name in $names; do
    if ! cmp "$first/$packages/$name" "$second/$packages/$name"; then
        failed=1
    fi
done
(cd "$first/$packages" && sha256sum --check --strict --quiet SHA256SUMS) || failed=1
if [[ $(cd "$first/$packages" && ls primerange-* && echo end) != "$(cut -d' ' -f3 "$first/$packages/SHA256SUMS" && echo end)" ]]; then
    echo "SHA256SUMS does not list exactly the archives"
    failed=1
fi
if ((failed)); then
    echo "the release archives differ between two clean builds, or SHA256SUMS is wrong"
    exit 1
fi
echo "two clean builds made the same release archives:" $names
