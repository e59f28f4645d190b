# Helpers of the Windows end-to-end scripts, on top of the shared ones (tests/e2e/lib.sh);
# sourced, not run. Needs WINE_RUN (the build's wine-run.sh), DEMO (kevrola-demo-server.exe)
# and WORK.

# shellcheck source=../e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# Windows' form of a Unix path: Wine's Z: drive is the Unix root.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The demo server, a Windows program too, started the way lib.sh's start_server starts one.
SERVER=$WORK/demo-server
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$WINE_RUN" "$DEMO" > "$SERVER"
chmod +x "$SERVER"

# Whatever ran in the prefix before is gone, so this script's display is the one Wine uses.
timeout 120 "$WINE_RUN" --idle || { echo "FAILED: programs of an earlier run hold the Wine prefix"; exit 1; }

# The value of a registry value as reg.exe prints it, or nothing.
reg_value() { # key, name
    "$WINE_RUN" reg query "$1" /v "$2" 2> /dev/null | tr -d '\r' |
        awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^  */, ""); print }'
}
