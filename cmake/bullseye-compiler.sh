#!/bin/sh
# bullseye-compiler.sh gcc|g++ ARGUMENT...: the Debian 11 root's compiler, run in that root
# (LUMEO_BULLSEYE_ROOT) from the same folder, where scripts/build-bullseye.sh has made the source
# and build folders appear at the same paths as outside.
compiler=$1
shift
exec chroot "$LUMEO_BULLSEYE_ROOT" /bin/sh -c 'cd "$0" && exec "$@"' "$PWD" "$compiler" "$@"
