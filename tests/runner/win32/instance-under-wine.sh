#!/usr/bin/env bash
# Runs the Windows single-instance test program under wine64 in a fresh
# prefix: its own checks, then pairs of starts. A first start opens its main
# window minimised; a second start must raise it when the first runs as
# "qelfield.exe" (in any letter case) and find nothing otherwise, and end with 0
# either way.
set -euo pipefail
wine=$1 wineserver=$2 prefix=$3 program=$4
. "$(dirname "$0")/../../support/wine-prefix.sh"

# Windows need a display driver; the null one needs no X server. The desktop
# process reads the choice when it starts, so the prefix's server stops first.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
"$wineserver" -w

"$wine" "$program" --checks "two words" "" last

first_pid= first_out=
stop_first() { [ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null || true; }
trap 'stop_first; "$wineserver" -k >/dev/null 2>&1 || true' EXIT

# $1: the program file the first start runs from; $2: what the second must say.
pair() {
  local first=$1 expected=$2 line second
  [ "$first" = "$program" ] || cp "$program" "$first"
  coproc FIRST { exec "$wine" "$first"; }
  first_pid=$FIRST_PID
  # Bash drops the coprocess's descriptors once it has ended: keep a copy.
  exec {first_out}<&"${FIRST[0]}"
  read -r -t 120 -u "$first_out" line || { echo "$(basename "$first"): no answer"; exit 1; }
  line=${line%$'\r'}
  [ "$line" = "first: minimized" ] || { echo "$(basename "$first"): $line"; exit 1; }

  second=$("$wine" "$program") || { echo "second start ended with $?"; exit 1; }
  second=${second%$'\r'}
  [ "$second" = "$expected" ] || { echo "first $(basename "$first"): second said '$second', not '$expected'"; exit 1; }
  echo "first $(basename "$first"): $second, ended with 0"
}

pair "$program" "second: raised the running instance"
read -r -t 60 -u "$first_out" line || { echo "the first start said nothing more"; exit 1; }
[ "${line%$'\r'}" = "first: restored" ] || { echo "first start: $line"; exit 1; }
wait "$first_pid" || { echo "the raised first start ended with $?"; exit 1; }
first_pid=
echo "the first start was restored and ended with 0"

pair "$prefix/QelField.EXE" "second: raised the running instance"
wait "$first_pid"
first_pid=

pair "$prefix/other.exe" "second: no window to raise"
stop_first
wait "$first_pid" 2>/dev/null || true
first_pid=
