#!/usr/bin/env bash
# Installs what is missing, builds the Windows program and the host build, and runs every test:
# the Windows test programs under Wine, the host ones natively with the sanitizers (built with clang,
# so that the libraries keep building with a second compiler); then the stress tests once more in a
# ThreadSanitizer build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash tools/setup.sh
jobs="$(nproc)"
# The setup step has installed every tool, module and device the checks use: a check that finds
# one missing fails rather than skips (testing/required_checks.py).
export TESSORN_REQUIRE_CHECKS=1

status=0
echo "== Formatting"
bash tools/check-format.sh || status=1

cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
# The layers of ARCHITECTURE.md: every include and link of the configured tree keeps to them.
echo "== Layers"
bash tools/check-layers.sh build/win || status=1
# The design rules of the module library (tools/check_design.py): named voice slots, type ids by
# name, type facts as trait bits, routines that read their runtime records only.
echo "== Design"
bash tools/check-design.sh || status=1
cmake --build build/win -j "$jobs"
# The compilers are named on the command line: a build folder that another compiler configured
# starts afresh.
cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/host -j "$jobs"
# The stress tests once more under ThreadSanitizer: the stress programs and the libraries they link
# only.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSORN_THREAD_SANITIZER=ON
cmake --build build/tsan -j "$jobs"

echo "== Windows build, under Wine"
ctest --test-dir build/win --output-on-failure -j "$jobs" || status=1
echo "== Host build, with sanitizers"
ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 \
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/host --output-on-failure -j "$jobs" || status=1
echo "== Stress tests, with ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build/tsan --output-on-failure -L stress || status=1
exit $status
