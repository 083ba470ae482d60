#!/usr/bin/env bash
# Runs a Windows test program under wine64 in a fresh prefix of its own.
set -euo pipefail
wine=$1 wineserver=$2 prefix=$3 program=$4
. "$(dirname "$0")/../../support/wine-prefix.sh"
"$wine" "$program"
