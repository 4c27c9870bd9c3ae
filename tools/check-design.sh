#!/usr/bin/env bash
# Fails with one line per break of the module library's design rules: numbered voice slots, type
# ids by number, chains of type comparisons, routines that include the module model (see
# tools/check_design.py; tools/design-allow.txt lists the places a pattern cannot tell apart, each
# with its reason). First checks the check itself on its small bad tree (tools/testdata/design).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if ! selftest="$(python3 tools/check_design_test.py 2>&1)"; then
  echo "$selftest"
  echo "check-design: the check fails on its own small tree"
  exit 2
fi
python3 tools/check_design.py
