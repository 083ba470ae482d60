# Sourced by the wine test runners: a fresh wine64 prefix of the test's own,
# with no installer prompts or windows, and its wineserver stopped at exit.
# Expects $wine, $wineserver and $prefix.
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT

# A prefix booted while the machine is loaded has come up unable to load its own
# kernel32.dll. The prefix is where a test runs, not what it tests: a boot that cannot
# run a program is started over from nothing.
for attempt in 1 2 3; do
  rm -rf "$prefix"
  mkdir -p "$prefix"
  if "$wine" wineboot --init >/dev/null 2>&1 && "$wineserver" -w &&
     "$wine" reg query 'HKCU\Software' >/dev/null 2>&1; then
    break
  fi
  "$wineserver" -k >/dev/null 2>&1 || true
  if [ "$attempt" = 3 ]; then
    echo "wine64 could not boot a prefix that runs a program, three times over" >&2
    exit 1
  fi
  echo "wine64: the prefix booted unable to run a program; booting it again" >&2
done
