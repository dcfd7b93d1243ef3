#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and builds the README's quick
# start against the install both ways a user would, through pkg-config and
# through the CMake package, then runs each against the simulated servers
# that ORVANE=<prefix>/share/vkl reaches; and the Java example against the
# installed jar and library.
#   VKL_BUILD_DIR  the built tree to install (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${VKL_BUILD_DIR:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$dir" --prefix "$prefix" >/dev/null
for f in include/vkl.h lib/pkgconfig/vkl.pc lib/cmake/vkl/vklConfig.cmake share/vkl/interfaces; do
  [ -f "$prefix/$f" ] || { echo "install-check: $f is not installed" >&2; exit 1; }
done
soname=$(readelf -d "$prefix/lib/libvkl.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libvkl.so.12 ] || { echo "install-check: libvkl.so has SONAME '$soname'" >&2; exit 1; }

export ORVANE="$prefix/share/vkl"
# Each build's program must print the processes of a refresh and no report.
run() {
  local out
  out=$("$1" 2>&1) || { printf '%s\n' "$out" >&2; echo "install-check: $1 failed" >&2; exit 1; }
  if ! grep -Eq '^ +1  sa\* +[0-9.]+ %$' <<<"$out" || grep -q '^vkl: ' <<<"$out"; then
    printf '%s\n' "$out" >&2
    echo "install-check: $1 printed no processes" >&2
    exit 1
  fi
}

# pkg-config and the C compiler, as the README shows it.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror examples/quickstart.c -o "$work/quickstart-pc" \
   $(pkg-config --cflags --libs vkl) -Wl,-rpath,"$(pkg-config --variable=libdir vkl)"
run "$work/quickstart-pc"
echo "install-check: pkg-config build runs"

# A CMake project that finds the package.
cmake -S examples/quickstart -B "$work/build-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/build-cmake" >/dev/null
run "$work/build-cmake/quickstart"
echo "install-check: CMake package build runs"

# The Java example against the installed jar and library, as the README
# shows it, when the build made the jar.
if [ -f "$prefix/share/java/vkl.jar" ]; then
  javac -cp "$prefix/share/java/vkl.jar" -d "$work/java" examples/Monitor.java
  out=$(java -Djava.library.path="$prefix/lib" -cp "$prefix/share/java/vkl.jar:$work/java" \
        Monitor VELKOR_SIM monitor monitor 1 2>&1) || {
    printf '%s\n' "$out" >&2; echo "install-check: the Java example failed" >&2; exit 1; }
  if ! grep -q '^-- refresh 1: the 5 busiest' <<<"$out" || grep -q 'failed with' <<<"$out"; then
    printf '%s\n' "$out" >&2
    echo "install-check: the Java example printed no processes" >&2
    exit 1
  fi
  echo "install-check: Java example runs"
fi
