#!/bin/sh
# Runs a program (a test, a suite, the snapshot drawing, a benchmark) on an X server of its own.
# Without one the window tests cannot run, which is a failure with its reason, never a skip. The
# server picks a free display itself (-displayfd): programs started together never share one, as
# they could with xvfb-run's guess of a free number.
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is missing: $1 needs an X server of its own (Debian package xvfb)" >&2
  exit 1
fi
number=$(mktemp) || exit 1
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$number" 2>/dev/null &
server=$!
for _ in $(seq 100); do
  [ -s "$number" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
display=$(cat "$number")
rm -f "$number"
if [ -z "$display" ]; then
  kill "$server" 2>/dev/null
  echo "Xvfb did not start, so $1 cannot run on an X server of its own" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
