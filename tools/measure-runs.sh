#!/usr/bin/env bash
# Times whole runs of primerange and prints a Markdown table of wall time, result lines, file
# size and peak resident memory. With --whole-range it also runs 0 to 2147483647 (some ten
# minutes) and prints the SHA-256 of that result file's numbered lines, which every build must
# share. Usage: tools/measure-runs.sh PATH/TO/primerange [--whole-range]
set -euo pipefail

binary=$(realpath "${1:?usage: $0 PATH/TO/primerange [--whole-range]}")
whole_range=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$binary" "$work/primerange"

ranges=("0 1000000" "0 100000000" "2146483647 2147483647")
if [[ $whole_range == --whole-range ]]; then
    ranges+=("0 2147483647")
fi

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
if [[ $whole_range == --whole-range ]]; then
    # The last line, the elapsed time, differs from run to run.
    echo
    hash=$(head -n -1 "$file" | sha256sum | cut -d' ' -f1)
    echo "SHA-256 of the numbered lines of 0 to 2147483647: $hash"
fi
