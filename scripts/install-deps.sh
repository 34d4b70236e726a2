#!/usr/bin/env bash
# The Debian packages Kelvo needs, in named lists. With no argument: what building and running
# need. Each argument adds a list: `test` what only the tests need, `bench` what only the
# benchmarks need, `fuzz` what the fuzz targets need.
# Installs only what is missing; refreshes the package lists only when it must install.
set -euo pipefail

build_and_run=(
    build-essential
    cmake
    ninja-build
    pkg-config
    qt6-base-dev
    qt6-base-dev-tools
    qt6-svg-dev
    libgl-dev
    fonts-noto-cjk
    qt6-translations-l10n
    openssh-client
    libxcb1-dev # the benchmarks type at an X server
)

# A loopback ssh server for the sessions' tests. Never for running: on a systemd machine
# installing it enables and starts an ssh server.
tests_only=(
    openssh-server
    clang-format # the source_format test
)
# The terminal benchmark types at a virtual X server.
bench=(
    xvfb
    xauth
)
# The fuzz targets are built with clang and its libFuzzer runtime.
fuzz=(
    clang
    libclang-rt-14-dev
)

packages=("${build_and_run[@]}")
for list in "$@"; do
    case "$list" in
    test) packages+=("${tests_only[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    *)
        echo "install-deps.sh: unknown list '$list' (known: test, bench, fuzz)" >&2
        exit 2
        ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
