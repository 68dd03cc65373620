#!/usr/bin/env bash
# Fuzzes the whole conversion for SECONDS seconds: configures a clang build, builds the
# harness and the seed generator, writes the seeds and runs libFuzzer in JOBS processes
# (default one per core) with a 1 s time limit and a 2 GB memory limit per input.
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
mkdir -p "$build"
build=$(cd "$build" && pwd)  # the fuzzers run in the logs directory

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
# JOBS fuzzing processes side by side, each with its log (fuzz-N.log in the logs directory):
# each reads the corpus once and then picks up what the others add to it as it goes. A
# process that finds an input stops there, leaving the input in the findings directory.
(cd "$logs" && "$build/fuzz/fuzz_conversion" -jobs="$jobs" -workers="$jobs" \
  -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -artifact_prefix="$findings/" \
  "$corpus" "$seeds" >/dev/null 2>&1) || true

# Each log's last status line holds its count: "#RUNS	DONE   cov: ... exec/s: ...".
runs=0
for log in "$logs"/fuzz-*.log; do
  [ -f "$log" ] || continue
  n=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | sed -E 's/^#([0-9]+).*/\1/')
  runs=$((runs + ${n:-0}))
done
after=$(find "$findings" -type f | wc -l)
echo "fuzz: $runs inputs run on $jobs cores in $seconds s; corpus $(find "$corpus" -type f | wc -l) inputs; $((after - before)) new findings in $findings"
if [ "$after" -gt "$before" ]; then
  grep -h -E '(ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY)' "$logs"/*.log | sort | uniq -c | sort -rn | head -20
  exit 1
fi
