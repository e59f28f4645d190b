#!/usr/bin/env bash
# Reports names that break the rule of CONTRIBUTING.md, with clang-tidy's
# readability-identifier-naming (configured in .clang-tidy). A habit, not a
# gate: it prints what it finds and exits 0 unless asked to fail with --strict.
#
# Qt's signals and QtTest's test functions keep the names Qt looks up; they are
# read from the headers' "signals:" and the tests' "private slots:" sections
# and left out of the report.
#
# Usage: scripts/check-names.sh [--strict] [--changed [REV]]
#   --changed [REV]    only the sources changed since REV (default main), uncommitted
#                      changes included, and the sources that include a changed header
#
# KEVROLA_BUILD_DIR  the build tree whose compile_commands.json clang-tidy reads
#                    (default build/dev). It is used as it is: configured only when
#                    it has no compile_commands.json, and of its build only the
#                    generated moc sources, which some tests include, are brought
#                    up to date.
# KEVROLA_JOBS       clang-tidy processes at once (default: one per core)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
BUILD=${KEVROLA_BUILD_DIR:-build/dev}
JOBS=${KEVROLA_JOBS:-$(nproc)}
STRICT=0
CHANGED=
while [ $# -gt 0 ]; do
    case $1 in
    --strict) STRICT=1 ;;
    --changed)
        CHANGED=main
        case ${2:-} in -* | '') ;; *) CHANGED=$2; shift ;; esac
        ;;
    *) echo "usage: scripts/check-names.sh [--strict] [--changed [REV]]" >&2; exit 2 ;;
    esac
    shift
done

command -v clang-tidy > /dev/null || { echo "clang-tidy is not installed"; exit 0; }
if [ ! -f "$BUILD/compile_commands.json" ]; then
    echo "names: configuring $BUILD for clang-tidy" >&2
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug > /dev/null || exit 1
fi
# Sources that include their test's .moc parse only once moc has written it:
# the tree's autogen targets run moc without compiling anything.
autogen=$(ninja -C "$BUILD" -t targets all 2> /dev/null | sed -n 's/^\([^ :]*_autogen\): phony$/\1/p')
if [ -n "$autogen" ]; then
    # shellcheck disable=SC2086
    ninja -C "$BUILD" $autogen > /dev/null 2>&1 ||
        echo "names: the generated sources of $BUILD did not build; some files may not parse" >&2
fi

if [ -n "$CHANGED" ]; then
    changed=$(git diff --name-only --diff-filter=d "$CHANGED" -- src tests tools bench) || exit 1
    headers=$(printf '%s\n' "$changed" | grep -E '\.h$' | sed 's#^src/##')
    files=$( {
        printf '%s\n' "$changed" | grep -E '\.cpp$'
        for h in $headers; do grep -rlF --include='*.cpp' "#include \"$h\"" src tests tools bench; done
        for h in $headers; do [ -f "src/${h%.h}.cpp" ] && echo "src/${h%.h}.cpp"; done
    } | sort -u)
    [ -n "$files" ] || { echo "names: no source changed since $CHANGED"; exit 0; }
else
    files=$(find src tests tools bench -name '*.cpp' | sort)
fi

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

# One clang-tidy per file, each into a file of its own, so that the reports of
# processes running side by side never mix within a line.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# shellcheck disable=SC2016,SC2086
printf '%s\n' $files | xargs -P "$JOBS" -I {} bash -c \
    'clang-tidy -p "$2" --quiet "$1" > "$3/${1//\//_}.txt" 2> /dev/null' _ {} "$BUILD" "$out"
report=$(cat "$out"/*.txt 2> /dev/null | grep 'warning: invalid case style' |
    grep -vE "(function|method) '($exempt)'" | sed "s#^$PWD/##" | grep -v "^$BUILD/" | sort -u)
if [ -z "$report" ]; then
    echo "names: all follow the rule"
    exit 0
fi
echo "$report"
echo "names: $(printf '%s\n' "$report" | wc -l) to look at (see CONTRIBUTING.md)"
[ "$STRICT" = 1 ] && exit 1
exit 0
