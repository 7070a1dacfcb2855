#!/bin/sh
# Runs a Windows program under Wine: wine-run.sh PREFIX WINE64 PROGRAM [ARGUMENT...]
#
# The prefix is made on first use, once however many runs start together (a half-made one is
# made again). The Wine server and services start with the standard streams of no caller, so
# that a caller who reads a program's output to its end is not kept waiting for them; the
# server stays a while after the last program ends, for the next one.
set -eu
prefix=$1
wine=$2
shift 2
export WINEPREFIX="$prefix" WINEDEBUG=-all
server="${wine%/*}/wineserver"
mkdir -p "${prefix%/*}"
{
    flock 9
    if [ ! -e "$prefix/.made" ]; then
        rm -rf "$prefix"
        "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&-
        touch "$prefix/.made"
    fi
    if "$server" -p30 </dev/null >/dev/null 2>&1 9>&-; then
        "$wine" wineboot </dev/null >/dev/null 2>&1 9>&-
    fi
} 9>"$prefix.lock"
exec "$wine" "$@"
