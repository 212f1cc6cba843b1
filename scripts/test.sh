#!/usr/bin/env bash
# Command 2: set up, build everything, and run every test: the Release build
# (engine, plug-in, end-to-end through the headless host), then the engine
# tests under AddressSanitizer+UBSan and under ThreadSanitizer.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/setup.sh || exit 1

jobs=$(nproc)
status=0
summary=()
mkdir -p build
for preset in release asan tsan tsan-plugin; do
    echo "== $preset"
    if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs" >"build/$preset.log" 2>&1; then
        if ctest --preset "$preset" -j "$jobs"; then
            summary+=("$preset: passed")
        else
            summary+=("$preset: FAILED")
            status=1
        fi
    else
        tail -n 60 "build/$preset.log"
        summary+=("$preset: BUILD FAILED")
        status=1
    fi
done


echo "== summary: ${summary[*]}"
if [ $status -eq 0 ]; then echo "ALL TESTS PASSED"; else echo "TESTS FAILED"; fi
exit $status
