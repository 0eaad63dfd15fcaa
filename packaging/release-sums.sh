#!/bin/sh
# release-sums.sh TREE: the SHA-256 of every file that make dist in TREE released and of the bundles
# and modules they were packed from, by path within TREE.
set -e
cd "$1"
find build/dist "build/bullseye/Orvex Lumeo.vst3" build/win/bundle "build/win/Orvex Lumeo.vst3" -type f -printf '%p\0' |
  LC_ALL=C sort -z | xargs -0 sha256sum
