#!/usr/bin/env bash
# Saves a picture of tab's main window with a MIDI file converted in it:
#   win/screenshot.sh OUT.png [MIDI [COMMAND]]
# MIDI defaults to examples/little-tune.mid. With COMMAND (a menu command number that
# opens a dialog, e.g. 504 for the option panel or 519 for the chord viewer) the picture
# shows that dialog. Runs under xvfb-run, so no display is needed; builds the helper
# program in BUILD_DIR (default: build) first.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: win/screenshot.sh OUT.png [MIDI [COMMAND]]}"
midi="${2:-$here/examples/little-tune.mid}"
command="${3:-}"
build="${BUILD_DIR:-$here/build}"

case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
case "$midi" in /*) ;; *) midi="$PWD/$midi" ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target tab_screenshot >/dev/null

# The tab file goes into the current directory: use a scratch one.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
runtime="$work/runtime"
mkdir -m 700 "$runtime"
# The report quotes the file's name as given: convert a copy under its own short name.
cp "$midi" "$work/"
cd "$work"
XDG_RUNTIME_DIR="$runtime" xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build/win/tab_screenshot" "$out" "$(basename "$midi")" $command
echo "saved $out"
