#!/usr/bin/env bash
# Fuzzes the whole conversion for SECONDS seconds: configures a clang build, builds the
# harness and the seed generator, writes the seeds and runs libFuzzer on JOBS cores (default
# all of them) with a 1 s time limit and a 2 GB memory limit per input.
#
#   fuzz/run.sh SECONDS [JOBS]
#
# BUILD_DIR (default build-fuzz in the repository) holds the build, the growing corpus
# (fuzz-corpus), the logs and any input that crashed, leaked, hung or ran out of memory
# (fuzz-findings). Exits with status 1 when there is such an input.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz/run.sh SECONDS [JOBS]}
jobs=${2:-$(nproc)}
build=${BUILD_DIR:-$repo/build-fuzz}

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFRETLOOM_FUZZ=ON -DFRETLOOM_BUILD_TESTS=OFF -DFRETLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target fuzz_conversion fuzz_seeds >/dev/null

seeds=$build/fuzz-seeds
corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
logs=$build/fuzz-logs
rm -rf "$seeds" "$logs"
mkdir -p "$corpus" "$findings" "$logs"
"$build/fuzz/fuzz_seeds" "$seeds" >/dev/null

before=$(find "$findings" -type f | wc -l)
# Fork mode: JOBS child processes at a time share the corpus and go on after a finding,
# which is kept in the findings directory.
"$build/fuzz/fuzz_conversion" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -artifact_prefix="$findings/" \
  "$corpus" "$seeds" >"$logs/fuzz.log" 2>&1 || true

# The last status line holds the total: "#RUNS: cov: ... oom/timeout/crash: O/T/C ...".
status=$(grep -E '^#[0-9]+: ' "$logs/fuzz.log" | tail -n 1)
runs=$(echo "$status" | sed -E 's/^#([0-9]+):.*/\1/')
after=$(find "$findings" -type f | wc -l)
echo "fuzz: ${runs:-0} inputs run on $jobs cores in $seconds s; corpus $(find "$corpus" -type f | wc -l) inputs; $((after - before)) new findings in $findings"
echo "fuzz: $status"
if [ "$after" -gt "$before" ]; then
  grep -h -E '(ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY)' "$logs"/*.log | sort | uniq -c | sort -rn | head -20
  exit 1
fi
