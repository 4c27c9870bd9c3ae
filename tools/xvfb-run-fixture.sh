#!/usr/bin/env bash
# The X server of a test run: one Xvfb (1280x1024x24) on a free display number.
#   xvfb-run-fixture.sh --start FILE   start the server; FILE receives the display (":N") and its pid
#   xvfb-run-fixture.sh --stop FILE    stop the server named in FILE
set -u
file="${2:?state file}"
case "${1:-}" in
  --start)
    mkdir -p "$(dirname "$file")"
    rm -f "$file" "$file.num"
    # -displayfd picks a free display number and writes it once the server accepts clients.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
      3>"$file.num" </dev/null >"$file.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 200); do
      if [ -s "$file.num" ] && grep -q '^[0-9]' "$file.num"; then
        printf ':%s %s\n' "$(head -n1 "$file.num" | tr -d '\n')" "$pid" >"$file"
        exit 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    echo "Xvfb did not start" >&2
    cat "$file.log" >&2
    kill "$pid" 2>/dev/null
    exit 1 ;;
  --stop)
    if [ -s "$file" ]; then
      pid="$(awk '{print $2}' "$file")"
      kill "$pid" 2>/dev/null || true
    fi
    rm -f "$file" "$file.num"
    exit 0 ;;
esac
echo "usage: $0 --start|--stop FILE" >&2
exit 2
