#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what the committed .clang-format makes of it.
# The files are checked in batches on every core, each batch by one clang-format run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
# clang-format names each file that differs in a "code should be clang-formatted" warning; it
# answers 0 for those, so any other exit status is a failure of the check itself.
if ! git ls-files -z '*.cpp' '*.h' |
  xargs -0 -n 40 -P "$(nproc)" clang-format --style=file --dry-run -Wclang-format-violations 2>"$report"; then
  cat "$report"
  echo "check-format: clang-format failed"
  exit 2
fi
bad="$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' "$report" | sort -u)"
if [ -n "$bad" ]; then
  while IFS= read -r f; do echo "not formatted: $f (run: clang-format -i $f)"; done <<<"$bad"
  exit 1
fi
