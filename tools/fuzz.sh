#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each from a copy of its
# seed corpus (tests/fuzz/corpus/<name>) for a bounded time; any finding
# fails the run and leaves its reproducer in the work folder.
#   VKL_FUZZ_SECONDS  seconds per fuzzer (default 45)
#   VKL_FUZZ_DIR      build folder (default build-fuzz)
#   VKL_FUZZ_ONLY     run only this fuzzer (for example api_fuzzer)
#   VKL_CMAKE_FLAGS   extra configure flags (for example -DVKL_WERROR=ON)
# To fuzz longer, raise VKL_FUZZ_SECONDS, or run a fuzzer by hand:
#   build-fuzz/tests/fuzz/api_fuzzer -max_total_time=3600 work/ tests/fuzz/corpus/api_fuzzer
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${VKL_FUZZ_DIR:-build-fuzz}
seconds=${VKL_FUZZ_SECONDS:-45}
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DVKL_FUZZ=ON -DVKL_TESTS=OFF -DVKL_BENCH=OFF -DVKL_JAVA_TESTS=OFF \
  ${VKL_CMAKE_FLAGS:-}
cmake --build "$dir" -j "$(nproc)" --target interfaces_fuzzer results_fuzzer version_fuzzer api_fuzzer filter_fuzzer answers_fuzzer
export VKL_SOURCE_DIR=$PWD
for f in interfaces_fuzzer results_fuzzer version_fuzzer api_fuzzer filter_fuzzer answers_fuzzer; do
  if [[ -n "${VKL_FUZZ_ONLY:-}" && "$f" != "$VKL_FUZZ_ONLY" ]]; then continue; fi
  work="$dir/fuzz-work/$f"
  rm -rf "$work" && mkdir -p "$work/corpus"
  cp tests/fuzz/corpus/"$f"/* "$work/corpus/"
  echo "== $f ($seconds s) =="
  (cd "$work" && "$OLDPWD/$dir/tests/fuzz/$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 corpus >log 2>&1) || true
  grep -E "^Done|stat::number_of_executed_units" "$work/log" || true
  # libFuzzer writes crash-, leak-, timeout- or oom- files for a finding.
  if compgen -G "$work/crash-*" >/dev/null || compgen -G "$work/leak-*" >/dev/null ||
     compgen -G "$work/timeout-*" >/dev/null || compgen -G "$work/oom-*" >/dev/null; then
    tail -n 80 "$work/log" >&2
    echo "$f found a fault; reproducers in $work" >&2
    exit 1
  fi
done
