#!/usr/bin/env bash
# Benchmark of --format=musicxml: times it against the report (the default run, and the
# report with the playable fingering that MusicXML uses) and against JSON on the same
# generated MIDI files, and prints one table: median wall time of several runs, the
# ratios, the size of each output and MusicXML's peak memory against the budget the other
# formats are held to.
#
#   bench/musicxml.sh [RUNS]   RUNS per measurement, default 3
#
# Environment: SIZES (note counts, default "100000 1000000"), TRACKS, SEED, BUILD_DIR as
# for bench/run.sh. The figures are reported, never checked.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
SIZES=${SIZES:-"100000 1000000"}

# shellcheck source=bench/common.sh
. "$repo/bench/common.sh"

echo
echo "tabcmd at $(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) processors, median of $runs runs, $tracks tracks, seed $seed."
echo
echo "| notes | report ms | report playable ms | JSON ms | MusicXML ms | MusicXML / report | MusicXML / report playable | MusicXML / JSON | MusicXML MB | JSON peak RSS MB | MusicXML peak RSS MB | RSS budget MB |"
echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"

for notes in $sizes; do
  midi=$tmp/$notes.mid
  "$tmp/midigen" "$notes" "$tracks" "$seed" "$midi"
  midi_bytes=$(stat -c %s "$midi")
  measure "$tmp/out" "$tabcmd" "$midi"
  report_ms=$ms
  measure "$tmp/out" "$tabcmd" --fingering=playable "$midi"
  playable_ms=$ms
  measure "$tmp/out" "$tabcmd" --format=json "$midi"
  json_ms=$ms
  json_rss_kb=$rss_kb
  measure "$tmp/out" "$tabcmd" --format=musicxml "$midi"
  xml_ms=$ms
  xml_bytes=$(stat -c %s "$tmp/out")
  rm -f "$tmp/out"
  awk -v n="$notes" -v r="$report_ms" -v p="$playable_ms" -v j="$json_ms" -v x="$xml_ms" \
      -v b="$xml_bytes" -v jrss="$json_rss_kb" -v rss="$rss_kb" -v f="$midi_bytes" 'BEGIN {
    printf "| %d | %.1f | %.1f | %.1f | %.1f | %.2fx | %.2fx | %.2fx | %.1f | %.1f | %.1f | %.1f |\n",
      n, r, p, j, x, x / r, x / p, x / j, b / 1048576, jrss / 1024, rss / 1024,
      (f + 32 * n) / 1048576 + 16 }'
  rm -f "$midi"
done
