#!/usr/bin/env bash
# After tessorn_osc_tests under Wine: the settings a port manager left are registry values under the key
# the test used, as Windows' own registry tool lists them. Usage: check_osc_settings.sh WINE_RUN KEY
set -u
run="$1"
key="$2"
out="$("$run" reg query "$key" 2>/dev/null | tr -d '\r')"
printf '%s\n' "$out"
status=0
while IFS=';' read -r name type data; do
  if ! printf '%s\n' "$out" | grep -Eq "^ +$name +$type +$data\$"; then
    echo "missing or different: $name $type $data"
    status=1
  fi
done <<'LIST'
OscLocalIdent;REG_SZ;Studio
OscLocalPort;REG_DWORD;0x[0-9a-f]+
OscNetSyncState;REG_DWORD;0x2
OscTimeMasterIdent;REG_SZ;Peer
OscTarget1;REG_SZ;Peer\|127\.0\.0\.1\|9001
OscTimeOffset;REG_DWORD;0x3ca3d70a
OscWasRunning;REG_DWORD;0x1
LIST
exit $status
