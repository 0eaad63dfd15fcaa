#!/bin/sh
# without_libcurl.sh PROGRAM [ARGUMENT...]: runs PROGRAM where libcurl.so.4 cannot be loaded, as on a
# system without it: in a mount namespace of its own, the library's file covered by an empty one.
library=$(ldconfig -p | awk '/libcurl\.so\.4 .*x86-64/ {print $NF; exit}')
if [ -z "$library" ]; then
  echo "without_libcurl: libcurl.so.4 is not installed, so there is nothing to hide (Debian package libcurl4)" >&2
  exit 1
fi
empty=$(mktemp)
unshare -r -m sh -c 'mount --bind "$0" "$1" && shift && exec "$@"' "$empty" "$library" "$@"
status=$?
rm -f "$empty"
exit $status
