#!/usr/bin/env bash
# Starts Kelvo from the given build folder. Without a display it runs Kelvo's unattended
# mode offscreen instead and prints where its pictures are.
set -euo pipefail
build_dir=${1:-build}
kelvo="$build_dir/src/main/kelvo"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$kelvo"
fi

out="$(cd "$build_dir" && pwd)/snapshot"
mkdir -p "$out"
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set)."
echo "Running Kelvo's unattended demo offscreen instead; it quits by itself after a few seconds."
KELVO_SNAPSHOT="$out" QT_QPA_PLATFORM=offscreen "$kelvo"
for picture in main editor empty; do
    [[ -f "$out/$picture.png" ]] && echo "  $out/$picture.png"
done
