#!/bin/sh
# wine_run_test.sh WINE_RUN: the Windows test runner against a stand-in for wine that cannot start the
# process a given number of times, the way Wine now and then cannot, and then runs a program that
# exits with a given code. Only the failed starts are tried again, at most three starts in all, and
# the program's own output and exit code come through.
set -u
runner=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/prefix"
touch "$work/prefix/system.reg"
cat >"$work/bin/wine" <<'STANDIN'
#!/bin/sh
calls=$(($(cat "$CALLS") + 1))
echo "$calls" >"$CALLS"
if [ "$calls" -le "$START_FAILURES" ]; then
  echo "0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
  exit 1
fi
echo "program out: $* ($WINEDEBUG)"
echo "program err" >&2
exit "$PROGRAM_EXIT"
STANDIN
chmod +x "$work/bin/wine"

failures=0
# start failures, program's exit code, expected exit code, expected starts
while read -r start_failures program_exit expected_exit expected_starts; do
  echo 0 >"$work/calls"
  PATH="$work/bin:$PATH" CALLS="$work/calls" START_FAILURES=$start_failures PROGRAM_EXIT=$program_exit \
    WINEDEBUG= sh "$runner" "$work/prefix" test.exe arg >"$work/out" 2>"$work/err"
  code=$?
  starts=$(cat "$work/calls")
  what="$start_failures failed starts, program exits $program_exit"
  if [ "$code" -ne "$expected_exit" ] || [ "$starts" -ne "$expected_starts" ]; then
    echo "FAILED  $what: exit $code after $starts starts (expected $expected_exit after $expected_starts)"
    failures=$((failures + 1))
  elif [ "$start_failures" -lt 3 ] && ! { grep -q "program out: test.exe arg (-all,err+virtual)" "$work/out" &&
      grep -q "program err" "$work/err"; }; then
    echo "FAILED  $what: the program's output did not come through"
    failures=$((failures + 1))
  else
    echo "ok      $what: exit $code after $starts starts"
  fi
done <<'CASES'
0 0 0 1
0 1 1 1
1 0 0 2
2 5 5 3
3 0 1 3
CASES
[ "$failures" -eq 0 ]
