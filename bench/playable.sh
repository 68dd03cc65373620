#!/usr/bin/env bash
# Benchmark of the playable fingering: times tabcmd --fingering=playable against the
# default run on the same generated MIDI files of 100k, 1M and 10M notes, and prints one
# table: median wall time of several runs of each, their ratio, time per note and peak
# memory. The playable fingering fingers the tracks side by side, one per processor the
# program may run on, so the figures depend on the processors given to it.
#
#   bench/playable.sh [RUNS]   RUNS per measurement, default 5
#
# Environment: SIZES (note counts, default "100000 1000000 10000000"), TRACKS (default 8),
# SEED (default 1), BUILD_DIR (default build-bench in the repository), PROCESSORS (a
# taskset list such as 0 or 0-3 that every timed command is bound to; default all the
# script may use). The figures are reported, never checked: the script fails only when
# something could not run.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}

# shellcheck source=bench/common.sh
. "$repo/bench/common.sh"

if [ -n "${PROCESSORS:-}" ]; then
  taskset -cp "$PROCESSORS" $$ >/dev/null
fi
processors=$(nproc)

echo
echo "tabcmd at $(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo '?'), $processors processors${PROCESSORS:+ ($PROCESSORS)}, median of $runs runs, $tracks tracks, seed $seed."
echo
echo "| notes | playable ms | default ms | playable / default | playable ns per note | peak RSS MB | RSS budget MB |"
echo "|---:|---:|---:|---:|---:|---:|---:|"

summary=()
per_note=""
for notes in $sizes; do
  midi=$tmp/$notes.mid
  "$tmp/midigen" "$notes" "$tracks" "$seed" "$midi"
  midi_bytes=$(stat -c %s "$midi")
  measure "$tmp/default.txt" "$tabcmd" "$midi"
  default_ms=$ms
  rm -f "$tmp/default.txt"
  measure "$tmp/playable.txt" "$tabcmd" --fingering=playable "$midi"
  playable_ms=$ms
  rm -f "$tmp/playable.txt"
  awk -v n="$notes" -v p="$playable_ms" -v d="$default_ms" -v r="$rss_kb" -v f="$midi_bytes" 'BEGIN {
    printf "| %d | %.1f | %.1f | %.2fx | %.1f | %.1f | %.1f |\n",
      n, p, d, p / d, p * 1e6 / n, r / 1024, (f + 32 * n) / 1048576 + 16 }'
  if [ "$notes" = 1000000 ]; then
    summary+=("1M notes: the playable fingering takes $(awk -v p="$playable_ms" -v d="$default_ms" 'BEGIN {printf "%.2f", p / d}') times the default run's time (goal: at most 2)")
  fi
  [ "$notes" -ge 1000000 ] && per_note+="$(awk -v p="$playable_ms" -v n="$notes" 'BEGIN {printf "%.3f", p * 1e6 / n}') "
  rm -f "$midi"
done

echo
if [ -n "$per_note" ]; then
  summary+=("playable time per note from 1M notes on: $(echo "$per_note" | awk '{min = $1; max = $1; for (i = 2; i <= NF; i++) {if ($i < min) min = $i; if ($i > max) max = $i}; printf "%.1f to %.1f ns, spread %.0f%%", min, max, (max / min - 1) * 100}')")
fi
printf '%s\n' "${summary[@]}"
