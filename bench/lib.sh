# shellcheck shell=bash
# Sourced by the benchmark scripts, from the source folder: the one Release tree
# they all build into, and the end-to-end tests' helpers for the processes,
# the display and the demo server they start.
# shellcheck source=../tests/e2e/lib.sh
source tests/e2e/lib.sh

BENCH_BUILD=${KEVROLA_BENCH_BUILD_DIR:-build/bench}

bench_build() { # targets...: configures the tree when it is new, builds the targets
    local log=$BENCH_BUILD/bench-build.log launcher=()
    mkdir -p "$BENCH_BUILD"
    command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    if [ ! -f "$BENCH_BUILD/build.ninja" ]; then
        cmake -S . -B "$BENCH_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEVROLA_BENCHMARKS=ON \
            "${launcher[@]}" > "$log" 2>&1 || { cat "$log" >&2; return 1; }
    fi
    cmake --build "$BENCH_BUILD" -j"${KEVROLA_BENCH_JOBS:-2}" --target "$@" > "$log" 2>&1 ||
        { cat "$log" >&2; return 1; }
}
