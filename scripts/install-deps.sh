#!/usr/bin/env bash
# Installs what the build, the tests and the benches need on Debian bookworm (run as root), and the
# packages named as arguments.
set -euo pipefail
packages=(
    cmake ninja-build g++ ccache pkg-config
    juce-modules-source libjsoncpp-dev
    libgtest-dev libgmock-dev libbenchmark-dev libmsgpack-dev
    clang libclang-rt-14-dev
    fonts-roboto-unhinted imagemagick xvfb xauth
    "$@"
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
