#!/usr/bin/env bash
# Benchmark: times tabcmd on generated MIDI files of 100k, 1M and 10M notes, side by side
# with midicsv (another program that reads every event of a MIDI file and writes text) and
# with cat copying the input and a file as large as the report (the I/O floor), and prints
# one table: median wall time of several runs, ratios to both baselines, time per note and
# peak memory. Then tabcmd on tiny files that declare huge sizes (a 4 GB chunk, 65535
# tracks), which must cost nothing.
#
#   bench/run.sh [RUNS]        RUNS per measurement, default 5
#
# Environment: SIZES (note counts, default "100000 1000000 10000000"), TRACKS (default 8),
# SEED (default 1), BUILD_DIR (default build-bench in the repository; configured as a
# release build), CPU (the processor every timed command runs on, default the last one;
# "none" leaves the choice to the scheduler). Outputs go to a temporary directory, removed
# at the end. The figures are reported, never checked: the script fails only when
# something could not run.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
flag_sets=("" "-l -s -h -a")

extra_tools=midicsv
# shellcheck source=bench/common.sh
. "$repo/bench/common.sh"

# From here on the script, and so every timed command, runs on one processor: left to the
# scheduler, a run of a few milliseconds often moves to another, idle processor early on,
# with cold caches, which weighs on the short runs alone and hides their time per note.
cpus=$(nproc)
cpu=${CPU:-$((cpus - 1))}
pinned=""
if [ "$cpu" != none ] && command -v taskset >/dev/null 2>&1 && taskset -cp "$cpu" $$ >/dev/null 2>&1; then
  pinned=" (timed on CPU $cpu)"
fi

# Start-up and shutdown of a run, without the notes: one note in a tiny file. Every time
# per note leans on this figure, so it takes four times the runs.
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\10\0\220\74\100\0\377\57\0' >"$tmp/one.mid"
runs_given=$runs
runs=$((runs * 4))
measure "$tmp/one.out" "$tabcmd" "$tmp/one.mid"
runs=$runs_given
startup_ms=$ms

echo
echo "tabcmd at $(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo '?'), $cpus CPUs$pinned, median of $runs runs, $tracks tracks, seed $seed;"
echo "ns per note leaves out the $startup_ms ms that tabcmd takes on a file of one note (process start-up)."
echo
echo "| notes | flags | MIDI MB | report MB | tabcmd ms | midicsv ms | cat ms | midicsv / tabcmd | tabcmd / cat | ns per note | peak RSS MB | RSS budget MB |"
echo "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"

summary=()
declare -A per_note
for notes in $sizes; do
  midi=$tmp/$notes.mid
  "$tmp/midigen" "$notes" "$tracks" "$seed" "$midi"
  midi_bytes=$(stat -c %s "$midi")
  measure "$tmp/out.csv" midicsv "$midi" "$tmp/out.csv"
  midicsv_ms=$ms
  rm -f "$tmp/out.csv"
  sync  # the written files' pages go to disk now, not during the next measurements
  for flags in "${flag_sets[@]}"; do
    # shellcheck disable=SC2086  # the flags are separate words
    measure "$tmp/report.txt" "$tabcmd" $flags "$midi"
    tab_ms=$ms
    tab_rss=$rss_kb
    report_bytes=$(stat -c %s "$tmp/report.txt")
    mv "$tmp/report.txt" "$tmp/report.copy"
    measure "$tmp/cat.out" cat "$midi" "$tmp/report.copy"
    cat_ms=$ms
    rm -f "$tmp/cat.out" "$tmp/report.copy"
    label=${flags:-default}
    row=$(awk -v n="$notes" -v t="$tab_ms" -v m="$midicsv_ms" -v c="$cat_ms" -v r="$tab_rss" \
      -v f="$midi_bytes" -v rep="$report_bytes" -v l="$label" -v s="$startup_ms" 'BEGIN {
        printf "| %d | %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1fx | %.1fx | %.1f | %.1f | %.1f |",
          n, l, f / 1048576, rep / 1048576, t, m, c, m / t, t / c, (t - s) * 1e6 / n, r / 1024,
          (f + 32 * n) / 1048576 + 16 }')
    echo "$row"
    per_note["$label"]+="$(awk -v t="$tab_ms" -v n="$notes" -v s="$startup_ms" 'BEGIN {printf "%.3f", (t - s) * 1e6 / n}') "
    if [ "$notes" = 1000000 ] && [ "$label" = default ]; then
      summary+=("default flags, 1M notes: $(awk -v t="$tab_ms" -v m="$midicsv_ms" 'BEGIN {printf "%.1f", m / t}')x faster than midicsv (goal: at least 10x), $(awk -v t="$tab_ms" -v c="$cat_ms" 'BEGIN {printf "%.1f", t / c}')x the time of cat (goal: at most 10x)")
    fi
  done
  rm -f "$midi"
done

echo
for label in "${!per_note[@]}"; do
  summary+=("time per note, $label flags, over $(echo "$sizes" | wc -w) sizes: $(echo "${per_note[$label]}" | awk '{min = $1; max = $1; for (i = 2; i <= NF; i++) {if ($i < min) min = $i; if ($i > max) max = $i}; printf "%.1f to %.1f ns, spread %.0f%%", min, max, (max / min - 1) * 100}') (goal: within 15%)")
done
printf '%s\n' "${summary[@]}"

# Tiny files that declare huge sizes: nothing may be allocated from what they declare.
echo
echo "| tiny file (34 bytes) | tabcmd ms | peak RSS MB | exit status |"
echo "|---|---:|---:|---:|"
hostile() {
  local name=$1 file=$tmp/hostile.mid status
  # shellcheck disable=SC2059  # the bytes are spelled as printf escapes
  printf "$2" >"$file"
  measure "$tmp/hostile.out" "$tabcmd" "$file"
  status=0
  "$tabcmd" "$file" >/dev/null 2>&1 || status=$?
  echo "| $name | $ms | $(awk -v r="$rss_kb" 'BEGIN {printf "%.1f", r / 1024}') | $status |"
}
# Two notes; the 2 GB chunk ends inside the second, which leaves the report to be written.
hostile "true sizes" 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\13\0\220\74\100\20\76\100\0\377\57\0'
hostile "chunk length 2 GB" 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\177\377\377\377\0\220\74\100\20\76\100\20\100'
hostile "chunk length 4 GB" 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\377\377\377\377\0\220\74\100\20\76\100\20\100'
hostile "65535 tracks declared" 'MThd\0\0\0\6\0\1\377\377\0\140MTrk\0\0\0\13\0\220\74\100\20\76\100\0\377\57\0'
hostile "65535 tracks, chunk of 2 GB" 'MThd\0\0\0\6\0\1\377\377\0\140MTrk\177\377\377\377\0\220\74\100\20\76\100\20\100'
