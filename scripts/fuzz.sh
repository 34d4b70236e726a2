#!/usr/bin/env bash
# Runs every fuzz target built in the given build folder for the given number of seconds,
# seeded from fuzz/corpus and the test fixtures, with the escape-sequence dictionary. Fails when
# any target finds a crash, a hang or a leak; what it found is kept in <build>/fuzz-findings.
set -uo pipefail
build_dir=${1:-build-fuzz}
seconds=${2:-60}
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build_dir/fuzz-findings"
status=0
for target in "$build_dir"/fuzz/fuzz_*; do
    [[ -f "$target" && -x "$target" ]] || continue
    name=$(basename "$target")
    corpus="$build_dir/fuzz-corpus/$name"
    mkdir -p "$corpus"
    echo "== $name (${seconds}s)"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -dict=fuzz/terminal.dict \
        -artifact_prefix="$build_dir/fuzz-findings/$name-" \
        "$corpus" fuzz/corpus tests/fixtures/Terminal || status=1
done
exit $status
