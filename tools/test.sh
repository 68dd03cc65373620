#!/usr/bin/env bash
# Builds FRETLOOM and runs the whole test suite twice (the presets of CMakePresets.json): a
# normal build, then everything again, the window tests included, under AddressSanitizer
# and UndefinedBehaviorSanitizer. Then the playable fingering's tests and a threaded
# conversion of a large generated file under ThreadSanitizer (the tsan preset builds only
# the engine, tabcmd and those tests).
#
# First, where clang-format is installed, that every C++ file is as it writes them
# (tools/check-format.sh; continuous integration always checks).
#
# FRETLOOM_WERROR=ON (as continuous integration sets it) makes every compiler warning an
# error.
set -euo pipefail
cd "$(dirname "$0")/.."

if command -v clang-format >/dev/null 2>&1; then
  bash tools/check-format.sh
fi

jobs=$(nproc)
werror=${FRETLOOM_WERROR:-OFF}

for preset in default sanitize tsan; do
  cmake --preset "$preset" -DFRETLOOM_WERROR="$werror"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
