# What the benchmark scripts share, sourced by them: the tools they need, a release
# tabcmd, a temporary directory with the file generator, and the timing of one command.
#
# Reads `repo` and `runs`; sets `sizes`, `tracks` and `seed` (from SIZES, TRACKS, SEED),
# `build`, `tabcmd`, `tmp` (removed at exit) and `tmp/midigen`. Extra packages to install
# may be named in `extra_tools`.

sizes=${SIZES:-"100000 1000000 10000000"}
tracks=${TRACKS:-8}
seed=${SEED:-1}
build=${BUILD_DIR:-$repo/build-bench}

# Tools: GNU time (and what the script adds) come from Debian's archive when missing.
missing=()
[ -x /usr/bin/time ] || missing+=(time)
for tool in ${extra_tools:-}; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing ${missing[*]} ..." >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

echo "Building tabcmd (release) in $build ..." >&2
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFRETLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target tabcmd >/dev/null
tabcmd=$build/tabcmd

tmp=$(mktemp -d "${TMPDIR:-/tmp}/fretloom-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
c++ -std=c++20 -O2 -o "$tmp/midigen" "$repo/bench/midigen.cpp"

# measure OUT CMD...: runs CMD once under GNU time for its peak resident set (`rss_kb`),
# which also warms the caches, then `runs` times for the median wall time (`ms`), each with
# its standard output in OUT, removed before each run. The clock is the shell's own
# (EPOCHREALTIME, in microseconds), so that starting a clock program is not timed too.
measure() {
  local out=$1
  shift
  local times=() i start end
  /usr/bin/time -f %M -o "$tmp/rss" "$@" >"$out" 2>/dev/null || true
  rss_kb=$(tail -n 1 "$tmp/rss")
  for ((i = 0; i < runs; i++)); do
    rm -f "$out"
    start=${EPOCHREALTIME/[.,]/}
    "$@" >"$out" 2>/dev/null || true
    end=${EPOCHREALTIME/[.,]/}
    times+=($((end - start)))
  done
  ms=$(printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR] = $1} END {printf "%.1f", t[int((NR + 1) / 2)] / 1000}')
}
