#!/bin/sh
# build-bullseye.sh BUILD_DIR [TARGET...]: configures BUILD_DIR with this machine's CMake and builds
# TARGET (default: the module) with the compiler, C library and -dev packages of a Debian 11 root
# (made once by scripts/bullseye-root.sh at LUMEO_BULLSEYE_ROOT, by default build/bullseye-root).
# In a mount namespace of its own, the source tree, the VST 3 SDK and CMake's own files, which its
# compiler checks compile, appear inside the root at their paths outside. libcurl's headers are the
# root's own, of 7.74: the update check calls nothing newer.
set -e
build=$1
[ -n "$build" ] || { echo "usage: $0 BUILD_DIR [TARGET...]" >&2; exit 2; }
shift
[ $# -gt 0 ] || set -- lumeo_module
source=$(cd "$(dirname "$0")/.." && pwd)
root=${LUMEO_BULLSEYE_ROOT:-$source/build/bullseye-root}
"$source/scripts/bullseye-root.sh" "$root"
sdk=/usr/share/juce
cmake_modules=$(cmake --system-information 2>/dev/null | sed -n 's/^CMAKE_ROOT "\(.*\)"$/\1/p')
mkdir -p "$root$source" "$root$sdk" "$root$cmake_modules" "$source/$build"
export LUMEO_BULLSEYE_ROOT="$root"
unshare -m sh -e -c '
  source=$1 root=$2 sdk=$3 cmake_modules=$4 build=$5
  shift 5
  mount --bind "$cmake_modules" "$root$cmake_modules"
  mount --bind "$source" "$root$source"
  mount --bind "$sdk" "$root$sdk"
  cd "$source"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER="$source/cmake/bullseye-gcc" -DCMAKE_CXX_COMPILER="$source/cmake/bullseye-g++"
  cmake --build "$build" -j "${JOBS:-8}" --target "$@"
' sh "$source" "$root" "$sdk" "$cmake_modules" "$build" "$@"
