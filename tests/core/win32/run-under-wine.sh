#!/usr/bin/env bash
# Runs a Windows test program under wine64 in a prefix of its own, made fresh
# for the run, and stops that prefix's wineserver afterwards.
set -euo pipefail
wine=$1 wineserver=$2 prefix=$3 program=$4

rm -rf "$prefix"
mkdir -p "$prefix"
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer prompts, no window.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
"$wine" "$program"
