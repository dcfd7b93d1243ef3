#!/usr/bin/env bash
# Installs what the build needs and a fresh machine may lack.
#   setup.sh          what building the library and the example needs
#   setup.sh --tests  also what only the tests, the benchmarks and CI use
set -euo pipefail
tests=0
case "${1:-}" in
  "") ;;
  --tests) tests=1 ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/openssl/hmac.h ] || need+=(libssl-dev)
# the Java classes and the JNI headers are part of the library's build
command -v javac >/dev/null || need+=(default-jdk-headless)
if [ "$tests" = 1 ]; then
  command -v clang++ >/dev/null || need+=(clang)
  command -v pkg-config >/dev/null || need+=(pkg-config)
  [ -d /usr/include/gtest ] || need+=(libgtest-dev)
  [ -d /usr/include/gmock ] || need+=(libgmock-dev)
  [ -d /usr/include/benchmark ] || need+=(libbenchmark-dev)
  [ -f /usr/share/java/junit-platform-console-standalone.jar ] || need+=(junit5)
fi
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
