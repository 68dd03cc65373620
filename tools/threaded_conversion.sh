#!/usr/bin/env bash
# Converts a large generated MIDI file with the playable fingering on one thread and on
# several, in the report, ASCII tab and JSON, and fails unless every threaded output is
# byte for byte the single thread's. Run by the test suite (under ThreadSanitizer too,
# where a race or a leak of a thread fails the conversion itself).
#
#   tools/threaded_conversion.sh TABCMD MIDIGEN WORKDIR
#
# Environment: NOTES (default 1000000), TRACKS (default 6: fewer tracks than threads).
set -euo pipefail

tabcmd=$1
midigen=$2
work=$3
notes=${NOTES:-1000000}
tracks=${TRACKS:-6}

mkdir -p "$work"
midi=$work/generated.mid
"$midigen" "$notes" "$tracks" 7 "$midi"

# tabcmd ends a conversion with the status the run returns (1 when it succeeded); anything
# else (255 for an error, ThreadSanitizer's 66) fails here.
convert() {
  local out=$1 rc=0
  shift
  "$tabcmd" "$@" "$midi" >"$out" || rc=$?
  if [ "$rc" -ne 1 ]; then
    echo "tabcmd $* ended with status $rc" >&2
    exit 1
  fi
}

status=0
for format in report ascii json; do
  one=$work/$format.1.out
  convert "$one" --fingering=playable --format="$format" --threads=1
  for threads in 3 8; do
    many=$work/$format.$threads.out
    convert "$many" --fingering=playable --format="$format" --threads="$threads"
    if ! cmp -s "$one" "$many"; then
      echo "$format with --threads=$threads differs from --threads=1" >&2
      status=1
    fi
    rm -f "$many"
  done
  rm -f "$one"
done
rm -f "$midi"
exit "$status"
