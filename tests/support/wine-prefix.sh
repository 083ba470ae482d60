# Sourced by the wine test runners: a fresh wine64 prefix of the test's own,
# with no installer prompts or windows, and its wineserver stopped at exit.
# Expects $wine, $wineserver and $prefix.
rm -rf "$prefix"
mkdir -p "$prefix"
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
