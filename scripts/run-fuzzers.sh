#!/bin/sh
# Runs every fuzzer of a fuzz build for a while; a crash fails the run and its input is
# kept under tests/fuzz/regressions/<target>/ for the unit tests to replay.
#   run-fuzzers.sh BUILD_DIR SECONDS_EACH
set -eu
build=$(cd "$1" && pwd)
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=""
for target in key_decoder settings_loader alias_builder dos_path formatter viewer utf8 page_renderer; do
    corpus="$work/corpus-$target"
    mkdir -p "$corpus" "$work/crash-$target"
    cp "$root/tests/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
    echo "fuzzing $target for ${seconds}s"
    if ! (cd "$work/crash-$target" && "$build/tests/fuzz_$target" -max_total_time="$seconds" \
            -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" >"$work/$target.log" 2>&1); then
        tail -40 "$work/$target.log"
        mkdir -p "$root/tests/fuzz/regressions/$target"
        cp "$work/crash-$target"/* "$root/tests/fuzz/regressions/$target/" 2>/dev/null || true
        failed="$failed $target"
    else
        grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" | tail -1 || true
    fi
done
[ -z "$failed" ] || { echo "fuzzers that failed:$failed"; exit 1; }
