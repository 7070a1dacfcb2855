#!/usr/bin/env bash
# Times whole runs of primerange against plain_scan (the plain division loop writing the same
# lines), alternating the two, and prints the median wall time of each and their ratio.
# Usage: bench/measure-speedup.sh PATH/TO/primerange PATH/TO/plain_scan FIRST LAST [RUNS]
set -euo pipefail

binary=$(realpath "${1:?usage: $0 PRIMERANGE PLAIN_SCAN FIRST LAST [RUNS]}")
plain=$(realpath "${2:?}")
first=${3:?}
last=${4:?}
runs=${5:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$binary" "$work/primerange"

# Seconds one command takes, to the microsecond.
wall() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", b - a }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

: >"$work/ours"
: >"$work/theirs"
for _ in $(seq "$runs"); do
    wall "$work/primerange" "$first" "$last" >>"$work/ours"
    wall "$plain" "$first" "$last" "$work/plain.txt" >>"$work/theirs"
done
# The scan's lines are the result file's lines before the closing one.
if ! head -n -1 "$work/vorantek30_dos_lumbra.txt" | cmp -s - "$work/plain.txt"; then
    echo "the result lines differ" >&2
    exit 1
fi
ours=$(median <"$work/ours")
theirs=$(median <"$work/theirs")
printf '%s..%s: primerange %s s, plain %s s, %s times faster (medians of %s)\n' "$first" "$last" \
    "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.1f", b / a }')" "$runs"
