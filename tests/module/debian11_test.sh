#!/bin/sh
# debian11_test.sh ROOT BUILD: the Linux release files of BUILD (scripts/build-bullseye.sh) as a
# Debian 11 system takes them, in the Debian 11 root ROOT: the Debian package installs with dpkg,
# which finds every package it depends on there; the installed module asks for no glibc newer than
# Debian 11's 2.31 and no C++ runtime, loads, processes audio and draws its editor on an X server of
# the root's own; and the package removes without a trace. Then the update check, built there too,
# runs end to end through Debian 11's libcurl 7.74. As root (chroot), in namespaces of its own, so
# the root's X server and processes end with the test.
set -e
fail() {
  echo "debian11_test: $*" >&2
  exit 1
}
root=$1 build=$2
[ -n "$root" ] && [ -n "$build" ] || { echo "usage: $0 ROOT BUILD" >&2; exit 2; }
[ "$(id -u)" = 0 ] || fail "entering the Debian 11 root needs root (chroot)"
[ -f "$root/.complete" ] || fail "there is no Debian 11 root at $root (scripts/bullseye-root.sh makes it)"
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
build=$(cd "$build" && pwd)
case "$build" in
  "$source"/*) ;;
  *) fail "the build folder $build is not inside the source tree $source, which the root is shown" ;;
esac
deb=$(find "$build/dist" -maxdepth 1 -name '*.deb')
[ -n "$deb" ] && [ "$(echo "$deb" | wc -l)" = 1 ] || fail "not one Debian package in $build/dist: $deb"
package=$(dpkg-deb -f "$deb" Package)
bundle="/usr/lib/vst3/Orvex Lumeo.vst3"
module="$bundle/Contents/x86_64-linux/Orvex Lumeo.so"
pictures=$build/debian11-snapshots
rm -rf "$pictures"
mkdir -p "$root$source" "$pictures"

unshare --mount --net --ipc --pid --fork sh -e -c '
  root=$1 source=$2
  shift 2
  # The root made a mount point, so that unshare in it can make its mounts private.
  mount --bind "$root" "$root"
  mount --bind "$source" "$root$source"
  mount -t proc proc "$root/proc"
  exec chroot "$root" sh -e -c "$@"
' sh "$root" "$source" '
  deb=$1 package=$2 module=$3 bundle=$4 build=$5 source=$6 pictures=$7
  # A package left by an earlier run that stopped half-way goes first.
  dpkg --purge "$package" >/dev/null
  dpkg -i "$deb"
  "$build/tests/module/installed-module-probe" "$module"
  sh "$source/packaging/draw-snapshots.sh" "$build/tools/snapshot/lumeo-snapshot" "$module" "$pictures"
  sh "$source/tests/module/check_linux_needs.sh" "$module" 2.31
  dpkg --purge "$package"
  if [ -e "$bundle" ]; then echo "$bundle is left after dpkg --purge" >&2; exit 1; fi
  sh "$source/tests/updates/e2e/run_e2e.sh" "$build/tests/updates/updates_e2e_test" native \
    "$build/tests/updates/updates_unload_e2e_test"
' sh "$deb" "$package" "$module" "$bundle" "$build" "$source" "$pictures" ||
  fail "the release files failed on Debian 11 (above)"
for picture in snapshot-1x.png snapshot-2x.png; do
  [ -s "$pictures/$picture" ] || fail "the editor drew no $picture on Debian 11"
done
echo "debian11_test: $package installs, loads, processes, draws its editor and removes on Debian 11, and the update check works there"
