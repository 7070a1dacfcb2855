#!/bin/sh
# Runs a Windows program under Wine: wine-run.sh PREFIX ARCH WINE PROGRAM [ARGUMENT...]
# ARCH is the prefix's architecture, win64 or win32 (a 32-bit Windows of its own, not 32-bit
# programs in a 64-bit one); WINE is the loader for programs of that width.
#
# The prefix is made on first use, once however many runs start together (a half-made one is
# made again). The Wine server and services start with the standard streams of no caller, so
# that a caller who reads a program's output to its end is not kept waiting for them; the
# server stays a while after the last program ends, for the next one.
set -eu
prefix=$1
arch=$2
wine=$3
shift 3
export WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG=-all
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
