#!/usr/bin/env bash
# Without arguments (what CI runs): sets up a fresh Debian 12 machine and runs
# every check: the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer (unit, widget, fault, soak and end-to-end tests),
# each fuzzer for a bounded time, the Windows cross build with its tests under
# Wine, and the Debian package; then the time each stage took.
#
# --quick [ctest arguments...]: the loop to run after a change. Builds the
# debug tree incrementally and runs its unit and widget tests, nothing else:
# no package set-up, no sanitizers, no end-to-end tests, fuzzers, Wine or
# package. Arguments after --quick go to ctest, e.g. -R '^gui\.'.
#
# KEVROLA_BUILD_DIR  the build tree (default build/ci, or build/dev with --quick)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --quick ]; then
    shift
    BUILD=${KEVROLA_BUILD_DIR:-build/dev}
    if [ ! -f "$BUILD/build.ninja" ]; then
        launcher=()
        command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}"
    fi
    cmake --build "$BUILD" -j"$(nproc)"
    # The end-to-end scripts run the built program on displays and buses of
    # their own; they are the full run's.
    exec ctest --test-dir "$BUILD" -j"$(nproc)" --output-on-failure -E '^e2e\.' "$@"
fi
[ $# -eq 0 ] || { echo "usage: scripts/test.sh [--quick [ctest arguments...]]" >&2; exit 2; }

# What each stage cost, printed at the end: CONTRIBUTING.md says what CI spends its time on.
stages=()
stage_begin=$(date +%s)
stage() {
    local now
    now=$(date +%s)
    stages+=("$(printf '%-34s %5d s' "$1" $((now - stage_begin)))")
    stage_begin=$now
}

bash scripts/install-deps.sh test
stage "packages"

BUILD=${KEVROLA_BUILD_DIR:-build/ci}
# A run after a run compiles only what changed, where ccache is installed.
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# -O1, as the sanitizers advise, and line tables only: their reports name every frame's file
# and line all the same, and the build, CI's longest stage, takes a third less.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEVROLA_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" "${launcher[@]}"
cmake --build "$BUILD" -j"$(nproc)"
stage "ASan/UBSan build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
bash fuzz/run-fuzzers.sh "${KEVROLA_FUZZ_SECONDS:-60}" || status=1
stage "fuzzers (build and runs)"
bash scripts/windows-cross.sh || status=1
stage "Windows build and Wine tests"
# The Debian package from a Release tree: lintian, apt install, the installed programs, removal.
bash scripts/debian-package.sh || status=1
stage "Debian package"
# The main suite last, so its summary closes the run. (Names against the house rule are a
# habit of the developer's, scripts/check-names.sh: it fails nothing, and over the whole tree
# it costs minutes that CI has better uses for.)
ctest --test-dir "$BUILD" --output-on-failure -j2 || status=1
stage "main suite (ctest -j2)"
echo
echo "== time of each stage"
printf '%s\n' "${stages[@]}"
exit $status
