#!/usr/bin/env bash
# Fails with one line per include or link that breaks the layering rule of ARCHITECTURE.md (the
# ```layers block). First checks the check itself on its small bad tree (tools/testdata/layers).
# Usage: tools/check-layers.sh [BUILD]: a build folder configured by CMake (default build/win);
# its file API reply says which files each library builds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build/win}"
if ! selftest="$(python3 tools/check_layers_test.py 2>&1)"; then
  echo "$selftest"
  echo "check-layers: the check fails on its own small tree"
  exit 2
fi
query="$build/.cmake/api/v1/query/codemodel-v2"
if [ ! -f "$query" ] || ! ls "$build"/.cmake/api/v1/reply/codemodel-v2-*.json >/dev/null 2>&1; then
  mkdir -p "$(dirname "$query")"
  touch "$query"
  cmake "$build" >/dev/null
fi
python3 tools/check_layers.py --build "$build"
