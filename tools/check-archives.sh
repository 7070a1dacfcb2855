#!/usr/bin/env bash
# Checks the release archives that `cmake --workflow --preset package` made: all three are there
# and each holds the executable, README, LICENSE and the manual.
# Usage: tools/check-archives.sh BUILD-DIRECTORY VERSION   (e.g. build/package 1.0.0)
set -euo pipefail

packages="${1:?usage: $0 BUILD-DIRECTORY VERSION}/packages"
version=${2:?usage: $0 BUILD-DIRECTORY VERSION}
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

windows_members=(primerange.exe README.md LICENSE.txt primerange.txt)
check win64.zip zip_members "${windows_members[@]}"
check win32.zip zip_members "${windows_members[@]}"
check linux-x86_64.tar.gz tar_members bin/primerange share/man/man1/primerange.1 \
    share/doc/primerange/README.md share/doc/primerange/LICENSE

if ((failed)); then
    exit 1
fi
echo "all three release archives hold what they should"
