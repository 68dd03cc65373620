#!/usr/bin/env bash
# Installs what building and testing FRETLOOM needs, from Debian's archive.
# Runs apt-get through sudo unless it already runs as root.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config   # toolchain
  libgtest-dev libgmock-dev                # engine and command-line tests
  python3 python3-jsonschema               # checks of the JSON format against its schema
  qt6-base-dev fonts-dejavu-core           # the desktop program and its fixed-pitch font
  xvfb xauth poppler-utils                 # window screenshots, printed-page checks
  dpkg-dev file desktop-file-utils groff-base   # the .deb, and checks of its desktop entry and manuals
  clang-format                             # the check that every C++ file is formatted
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${packages[@]}"
