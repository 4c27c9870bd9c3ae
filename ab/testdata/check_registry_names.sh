#!/usr/bin/env bash
# After ab_tests under Wine: the bridge's stored settings are registry values named "AB <name>"
# under the settings key the test used. Usage: check_registry_names.sh WINE_RUN KEY
set -u
run="$1"
key="$2"
status=0
for name in "AB AudioDevice" "AB OutputChannel 0" "AB Latency"; do
  out="$("$run" reg query "$key" /v "$name" 2>/dev/null | tr -d '\r')"
  if printf '%s\n' "$out" | grep -q "$name"; then
    printf '%s\n' "$out" | grep "$name"
  else
    echo "missing: $key \\ $name"
    status=1
  fi
done
exit $status
