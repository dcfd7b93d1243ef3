#!/usr/bin/env bash
# Builds the library and runs the example monitor against the built-in simulated servers;
# its arguments go to the monitor (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# A fresh build folder leaves the tests out, which need what only tools/test.sh
# installs; a folder that tools/test.sh has configured keeps them.
flags=()
[ -f build/CMakeCache.txt ] || flags+=(-DVKL_TESTS=OFF)
cmake -S . -B build -G Ninja "${flags[@]}" >/dev/null
cmake --build build -j "$(nproc)" --target vkl_monitor
export ORVANE="$PWD/sim"
exec ./build/examples/vkl_monitor "$@"
