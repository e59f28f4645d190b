#!/usr/bin/env bash
# Reports names that break the rule of CONTRIBUTING.md, with clang-tidy's
# readability-identifier-naming (configured in .clang-tidy). A habit, not a
# gate: it prints what it finds and exits 0 unless asked to fail with --strict.
#
# Qt's signals and QtTest's test functions keep the names Qt looks up; they are
# read from the headers' "signals:" and the tests' "private slots:" sections
# and left out of the report.
#
# KEVROLA_BUILD_DIR  a configured build folder with compile_commands.json
#                    (default build/dev; configured there when missing)
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${KEVROLA_BUILD_DIR:-build/dev}
STRICT=0
[ "${1:-}" = --strict ] && STRICT=1

command -v clang-tidy > /dev/null || { echo "clang-tidy is not installed"; exit 0; }
if [ ! -f "$BUILD/compile_commands.json" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug > /dev/null || exit 1
fi
# Generated sources (moc, resources) must exist for the files to parse.
cmake --build "$BUILD" --target all -j"$(nproc)" > /dev/null 2>&1 || true

# Names Qt decides: every function declared in a signals or slots section, and
# every override.
exempt=$(find src tests tools -name '*.h' -o -name '*.cpp' | xargs awk '
    /^[ \t]*(Q_SIGNALS|signals|private slots|public slots|protected slots|private Q_SLOTS)[ \t]*:/ { on = 1; next }
    /^[ \t]*(public|private|protected)[ \t]*:/ || /^};/ { on = 0 }
    on && match($0, /[A-Za-z_][A-Za-z0-9_]*[ \t]*\(/) {
        name = substr($0, RSTART, RLENGTH); sub(/[ \t]*\($/, "", name); print name
    }
    # Overrides of Qt virtuals are named by Qt.
    /[ \t]override[ \t]*[;{]/ && match($0, /[A-Za-z_][A-Za-z0-9_]*[ \t]*\(/) {
        name = substr($0, RSTART, RLENGTH); sub(/[ \t]*\($/, "", name); print name
    }' | sort -u | paste -sd'|')

files=$(find src tests tools bench -name '*.cpp' | sort)
# shellcheck disable=SC2086
report=$(clang-tidy -p "$BUILD" --quiet $files 2> /dev/null | grep 'warning: invalid case style' |
    grep -vE "(function|method) '($exempt)'" | sed "s#^$PWD/##" | grep -v "^$BUILD/" | sort -u)
if [ -z "$report" ]; then
    echo "names: all follow the rule"
    exit 0
fi
echo "$report"
echo "names: $(printf '%s\n' "$report" | wc -l) to look at (see CONTRIBUTING.md)"
[ "$STRICT" = 1 ] && exit 1
exit 0
