#!/usr/bin/env bash
# The one list of Debian packages that building, running and testing Kelvo need; with the
# argument "fuzz", also what the fuzz targets need.
# Installs only what is missing; refreshes the package lists only when it must install.
set -euo pipefail

packages=(
    build-essential
    cmake
    ninja-build
    pkg-config
    qt6-base-dev
    qt6-base-dev-tools
    libqt6svg6-dev
    libgl-dev
    fonts-noto-cjk
    openssh-client
    openssh-server
)
fuzz_packages=(
    clang
    libclang-rt-14-dev
)
[[ "${1:-}" == fuzz ]] && packages+=("${fuzz_packages[@]}")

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
