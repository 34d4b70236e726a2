#!/usr/bin/env bash
# Runs every fuzz target built in the given build folder for the given number of seconds,
# seeded from fuzz/corpus and the test fixtures, with the escape-sequence dictionary. Fails when
# any target finds a crash, a hang or a leak; what it found is kept in <build>/fuzz-findings.
# Ends with how many inputs each target ran.
set -uo pipefail
build_dir=${1:-build-fuzz}
seconds=${2:-60}
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build_dir/fuzz-findings" "$build_dir/fuzz-logs"
status=0
summary=()
for target in "$build_dir"/fuzz/fuzz_*; do
    [[ -f "$target" && -x "$target" ]] || continue
    name=$(basename "$target")
    corpus="$build_dir/fuzz-corpus/$name"
    log="$build_dir/fuzz-logs/$name.log"
    mkdir -p "$corpus"
    echo "== $name (${seconds}s)"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -dict=fuzz/terminal.dict \
        -artifact_prefix="$build_dir/fuzz-findings/$name-" \
        "$corpus" fuzz/corpus tests/fixtures/Terminal 2>&1 | tee "$log"
    [[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    summary+=("$name: ${runs:-?} inputs in ${seconds} s")
done
printf '%s\n' "${summary[@]}"
exit $status
