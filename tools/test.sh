#!/usr/bin/env bash
# Builds the library and every test, then runs them all.
# One test: ctest --test-dir build -R '^Suite\.Test$' (CTest names are GoogleTest's
# Suite.Test; ctest --test-dir build -N lists them), or the binary itself, such as
# build/tests/e2e/e2e_tests --gtest_filter='Suite.*'.
#   VKL_BUILD_DIR    build folder (default: build)
#   VKL_CMAKE_FLAGS  extra configure flags (for example -DVKL_SANITIZE=ON)
#   VKL_CTEST_ARGS   extra ctest arguments (for example -R Thread)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${VKL_BUILD_DIR:-build}
bash tools/setup.sh --tests
# shellcheck disable=SC2086
cmake -S . -B "$dir" -G Ninja -DVKL_TESTS=ON ${VKL_CMAKE_FLAGS:-}
cmake --build "$dir" -j "$(nproc)"
# shellcheck disable=SC2086
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" ${VKL_CTEST_ARGS:-}
