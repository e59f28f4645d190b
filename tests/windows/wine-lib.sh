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

# A registry value as text, or nothing. regedit's export is UTF-16, so letters outside the
# console's code page come through, which reg.exe's printing loses.
reg_value() { # key, name
    local file=$WORK/reg-export.reg value
    rm -f "$file"
    "$WINE_RUN" regedit /E "$(winpath "$file")" "$(sed "s/^HKLM/HKEY_LOCAL_MACHINE/; s/^HKCU/HKEY_CURRENT_USER/" <<< "$1")" > /dev/null 2>&1 || true
    [ -f "$file" ] || return 0
    value=$(iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | grep -F "\"$2\"=" | head -n 1)
    value=${value#*=}
    case $value in
    \"*) value=${value#\"}; value=${value%\"}; value=${value//\\\\/\\}; value=${value//\\\"/\"} ;;
    dword:*) value=$((16#${value#dword:})) ;;
    esac
    printf '%s\n' "$value"
}
