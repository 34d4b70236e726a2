#!/usr/bin/env bash
# Starts Kelvo from the given build folder.
set -euo pipefail
build_dir=${1:-build}
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): Kelvo needs a desktop session to show its window." >&2
    exit 1
fi
exec "$build_dir/src/main/kelvo"
