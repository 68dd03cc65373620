#!/usr/bin/env bash
# Installs what building and testing FRETLOOM needs, from Debian's archive, then the
# MusicXML readers the tests read exports back with (npm, into tests/formats/musicxml).
# Runs apt-get through sudo unless it already runs as root.
#
#   tools/install-deps.sh [--fuzz] [--no-readers]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build make pkg-config   # toolchain
  libgtest-dev libgmock-dev                # engine and command-line tests
  python3 python3-jsonschema               # checks of the JSON format against its schema
  libpugixml-dev                           # the MusicXML writer
  libxml2-utils nodejs                     # MusicXML checks: the schema, and readers run by node
  qt6-base-dev fonts-dejavu-core           # the desktop program and its fixed-pitch font
  xvfb xauth poppler-utils                 # window screenshots, printed-page checks
  dpkg-dev file desktop-file-utils groff-base   # the .deb, and checks of its desktop entry and manuals
  clang-format                             # the check that every C++ file is formatted
)
readers=yes
for arg in "$@"; do
  case "$arg" in
  --fuzz) packages+=(clang libclang-rt-14-dev) ;;
  --no-readers) readers=no ;;
  *) echo "usage: $0 [--fuzz] [--no-readers]" >&2; exit 2 ;;
  esac
done
# Debian's nodejs comes without npm; a node that brings its own npm refuses Debian's.
command -v npm >/dev/null 2>&1 || packages+=(npm)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${packages[@]}"

# The readers, at the versions package-lock.json fixes (node_modules is not in git).
if [ "$readers" = yes ]; then
  (cd tests/formats/musicxml && npm ci --no-audit --no-fund --loglevel=error)
fi
