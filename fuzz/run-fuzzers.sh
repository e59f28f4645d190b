#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time on a copy of its
# seed corpus, so the repository is left as it was. Prints the executions and findings per
# target and exits non-zero on any finding (crash, sanitizer report, leak, time-out, memory
# limit).
#
#   fuzz/run-fuzzers.sh [seconds per target, default 60]
#
# KEVROLA_FUZZ_BUILD_DIR  build folder (default build/fuzz)
# KEVROLA_FUZZ_TARGETS    the targets to run (default all six)
# KEVROLA_JOBS            parallel compile jobs (default 2)
# KEVROLA_FUZZ_JOBS       fuzzers run at once, one core each (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-60}
BUILD=${KEVROLA_FUZZ_BUILD_DIR:-build/fuzz}
TARGETS=${KEVROLA_FUZZ_TARGETS:-fuzz_status_parser fuzz_status_stream fuzz_change_log fuzz_answer_reader fuzz_http_address fuzz_channel_request}
JOBS=${KEVROLA_JOBS:-2}

# Only the core is configured; the answer reader's, the address parser's and the channel
# request's fuzzers take their few source files and Qt themselves, so the rest of the program need not build for fuzzing.
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKEVROLA_FUZZ=ON -DKEVROLA_CORE_ONLY=ON -DBUILD_TESTING=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD" -j"$JOBS" --target $TARGETS

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kevrola-fuzz.XXXXXX")
keep=0
cleanup() {
    rm -rf "$WORK/scratch"
    if [ "$keep" -eq 0 ]; then
        rm -rf "$WORK"
    fi
}
trap cleanup EXIT

# Files the fuzzers write per run go here, so a crashed run leaves nothing behind elsewhere.
export KEVROLA_FUZZ_SCRATCH="$WORK/scratch"
mkdir -p "$KEVROLA_FUZZ_SCRATCH"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# One target: its corpus copied, its run, its line of the summary in $WORK/<target>.summary, its
# findings printed. Each fuzzer is one process on one core, so KEVROLA_FUZZ_JOBS of them run at
# once and each still gets its full time.
fuzz_one() {
    local target=$1
    local corpus="$WORK/corpus/$target"
    local artifacts="$WORK/findings/$target"
    local log="$WORK/$target.log"
    mkdir -p "$corpus" "$artifacts"
    cp fuzz/corpus/"$target"/* "$corpus"/
    local status=0
    "$BUILD/fuzz/$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || status=$?

    local runs rss found
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n1)
    # Slow units are reported, not failures: -timeout decides what is too slow.
    found=$(find "$artifacts" -type f ! -name 'slow-unit-*' | wc -l)
    if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
        echo "FAIL $target: ${runs:-?} executions, FINDING (exit $status, $found input(s))" \
            >"$WORK/$target.summary"
        {
            echo "== $target"
            grep -E '^(==[0-9]+==|SUMMARY|fuzz_|ERROR|INFO: libFuzzer|.*deadly signal)' "$log" |
                head -n 40 || true
            for input in "$artifacts"/*; do
                [ -f "$input" ] || continue
                echo "-- $input ($(wc -c <"$input") bytes), first bytes:"
                od -A d -c -N 256 "$input"
            done
        } >"$WORK/$target.findings"
    else
        echo "PASS $target: ${runs:-?} executions, no findings, peak RSS ${rss:-?} MB" \
            >"$WORK/$target.summary"
    fi
}

PARALLEL=${KEVROLA_FUZZ_JOBS:-2}
running=0
for target in $TARGETS; do
    echo "== $target: ${SECONDS_EACH}s"
    fuzz_one "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$PARALLEL" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

passed=0
failed=0
echo
echo "== fuzzing summary (${SECONDS_EACH}s per target, $PARALLEL at a time)"
for target in $TARGETS; do
    line=$(cat "$WORK/$target.summary" 2>/dev/null || echo "FAIL $target: did not run")
    case $line in
    PASS*) passed=$((passed + 1)) ;;
    *)
        failed=$((failed + 1))
        keep=1
        [ -f "$WORK/$target.findings" ] && cat "$WORK/$target.findings"
        ;;
    esac
    echo "${line#* }"
done
if [ "$keep" -ne 0 ]; then
    echo "logs and failing inputs kept in $WORK"
fi
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
