#!/bin/sh
# bullseye-root.sh ROOT: makes (once for each list of packages) a Debian 11 root at ROOT, from
# Debian's archive, with the compiler and the -dev packages the Linux module builds against, and what
# the tests that run there need (GoogleTest, an X server, Python, openssl and ip for the local HTTPS
# hosts of the update check). A module built there asks for no newer glibc than 2.31, so it loads on
# Debian 11, Ubuntu 20.04 and every later distribution.
set -e
root=$1
[ -n "$root" ] || { echo "usage: $0 ROOT" >&2; exit 2; }
packages="g++,make,pkg-config,libcairo2-dev,libpango1.0-dev,libx11-dev,libx11-xcb-dev,libxcb1-dev,\
libxtst-dev,libxdamage-dev,libcurl4-openssl-dev,libssl-dev,nlohmann-json3-dev,libgtest-dev,libgmock-dev,\
fonts-dejavu-core,xvfb,xauth,python3,openssl,iproute2"
[ "$(cat "$root/.complete" 2>/dev/null)" = "$packages" ] && exit 0
fail() {
  echo "bullseye-root: cannot make the Debian 11 root at $root: $*" >&2
  exit 1
}
[ "$(id -u)" = 0 ] || fail "debootstrap needs root"
command -v debootstrap >/dev/null 2>&1 || fail "debootstrap is missing (scripts/install-deps.sh installs it)"
mirror=${LUMEO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
rm -rf "$root"
mkdir -p "$root"
debootstrap --variant=minbase --include="$packages" bullseye "$root" "$mirror" ||
  fail "debootstrap failed with $mirror (above; LUMEO_DEBIAN_MIRROR names another mirror)"
# debootstrap writes no hosts file; the update check's test gives the root one of its own over it.
printf '127.0.0.1 localhost\n::1 localhost\n' > "$root/etc/hosts"
echo "$packages" > "$root/.complete"
