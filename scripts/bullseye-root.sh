#!/bin/sh
# bullseye-root.sh ROOT: makes (once) a Debian 11 root at ROOT, from Debian's archive, with the
# compiler and the -dev packages the Linux module builds against. A module built there asks for no
# newer glibc than 2.31, so it loads on Debian 11, Ubuntu 20.04 and every later distribution.
set -e
root=$1
[ -n "$root" ] || { echo "usage: $0 ROOT" >&2; exit 2; }
[ -f "$root/.complete" ] && exit 0
[ "$(id -u)" = 0 ] || { echo "bullseye-root: debootstrap needs root" >&2; exit 1; }
mirror=${LUMEO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
packages="g++,make,pkg-config,libcairo2-dev,libpango1.0-dev,libx11-dev,libx11-xcb-dev,libxcb1-dev,\
libxtst-dev,libxdamage-dev,libcurl4-openssl-dev,libssl-dev,nlohmann-json3-dev,fonts-dejavu-core,xvfb,xauth"
rm -rf "$root"
mkdir -p "$root"
debootstrap --variant=minbase --include="$packages" bullseye "$root" "$mirror"
touch "$root/.complete"
