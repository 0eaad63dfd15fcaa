#!/bin/sh
# Runs one test program on an X server of its own. Without one the window tests cannot run, which
# is a failure with its reason, never a skip.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is missing: the editor window tests need an X server (Debian package xvfb)" >&2
  exit 1
fi
exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp -noreset" "$@"
