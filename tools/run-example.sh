#!/usr/bin/env bash
# Builds the library and runs the example monitor against the built-in simulated servers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target vkl_monitor
export ORVANE="$PWD/sim"
exec ./build/examples/vkl_monitor "$@"
