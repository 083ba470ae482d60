#!/usr/bin/env bash
# Runs the Windows raw spooler's test program under wine64 in a fresh prefix:
# first its scripted cases, then a real send through wine's spooler, which
# hands the job to the test cupsd; the job must reach the capture queue with
# every byte unchanged. Stops the prefix's wineserver afterwards.
set -euo pipefail
wine=$1 wineserver=$2 prefix=$3 program=$4
queue=${QEL_CUPS_QUEUE:-qel-test}

if [ -z "${CUPS_SERVER:-}" ] || [ ! -d "${QEL_CUPS_CAPTURE:-}" ]; then
  echo "no test cupsd: CUPS_SERVER and QEL_CUPS_CAPTURE are set by scripts/test" >&2
  exit 77
fi

. "$(dirname "$0")/../../support/wine-prefix.sh"

"$wine" "$program"

before=$prefix/captured-before
ls "$QEL_CUPS_CAPTURE" > "$before"
"$wine" "$program" --send "$queue" "Z:$prefix/sent.bin"

# The job reaches the queue after wine's spooler has handed it on; wait for it
# within a bound. Other tests may print meanwhile, so match by content.
for _ in $(seq 150); do
  for job in "$QEL_CUPS_CAPTURE"/*; do
    case $job in *.part | *.options) continue ;; esac
    [ -f "$job" ] || continue
    grep -qxF "$(basename "$job")" "$before" && continue
    if cmp -s "$job" "$prefix/sent.bin"; then
      echo "the queue received all $(stat -c %s "$job") bytes unchanged: $(basename "$job")"
      exit 0
    fi
  done
  sleep 0.2
done
echo "no job identical to the $(stat -c %s "$prefix/sent.bin") bytes sent reached $QEL_CUPS_CAPTURE" >&2
exit 1
