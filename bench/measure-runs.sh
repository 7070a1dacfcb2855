#!/usr/bin/env bash
# Times whole runs of primerange and prints a Markdown table of wall time, result lines, file
# size and peak resident memory. The whole range, and the hash every build's result file must
# share, are bench/whole-range.sh's. Usage: bench/measure-runs.sh PATH/TO/primerange
set -euo pipefail

binary=$(realpath "${1:?usage: $0 PATH/TO/primerange}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$binary" "$work/primerange"

ranges=("0 1000000" "0 100000000" "2146483647 2147483647")

file="$work/vorantek30_dos_lumbra.txt"
echo "| range | wall time | result lines | file size | peak memory |"
echo "|---|---|---|---|---|"
for range in "${ranges[@]}"; do
    # shellcheck disable=SC2086
    /usr/bin/time -f '%e %M' -o "$work/time" "$work/primerange" $range >/dev/null
    read -r seconds peak_kib <"$work/time"
    lines=$(wc -l <"$file")
    bytes=$(stat -c %s "$file")
    printf '| %s | %s s | %s | %s MB | %s MiB |\n' "${range/ / to }" "$seconds" "$lines" \
        "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')" \
        "$(awk -v k="$peak_kib" 'BEGIN { printf "%.0f", k / 1024 }')"
done
