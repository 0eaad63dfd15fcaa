#!/bin/sh
# validate.sh CHECKS LINUX_BUNDLE WINDOWS_BUNDLE WINEPREFIX: the checks hosts and plug-in vendors run
# on a VST 3 bundle, on both of ours: pluginval at strictness 10 with its editor tests, the SDK's
# moduleinfotool -validate and validator -e; the Windows builds of the tools under Wine in WINEPREFIX.
# CHECKS holds those tools; relative paths are from the project folder. Needs an X server (DISPLAY)
# for the editor tests and for Wine. Every check runs; the log of each one that fails is shown, and
# any failure fails the whole.
set -u
cd "$(dirname "$0")/.." || exit 1
checks=$1 linux=$2 windows=$3 prefix=$4
logs=build/validate

if [ ! -d "$checks" ]; then
  echo "validate: no VST 3 checks at $checks; set VST3_CHECKS to the folder with pluginval, validator and moduleinfotool" >&2
  exit 1
fi
checks=$(cd "$checks" && pwd)
for tool in pluginval pluginval.exe moduleinfotool moduleinfotool.exe validator validator.exe; do
  [ -x "$checks/$tool" ] && continue
  echo "validate: $checks/$tool is missing" >&2
  exit 1
done
display=${DISPLAY:-}
display=${display#*:}
if [ -z "$display" ] || [ ! -S "/tmp/.X11-unix/X${display%.*}" ]; then
  echo "validate: no X server at DISPLAY '${DISPLAY:-}'; pluginval's editor tests and Wine need one" >&2
  exit 1
fi
for bundle in "$linux" "$windows"; do
  [ -d "$bundle" ] && continue
  echo "validate: no bundle at $bundle" >&2
  exit 1
done
mkdir -p "$logs"
failed=""

# check NAME PROGRAM ARGS...: runs one check into its own log and says how it went.
check() {
  name=$1; shift
  log="$logs/$(echo "$name" | tr -d , | tr ' ' -).log"
  started=$(date +%s)
  "$@" >"$log" 2>&1
  code=$?
  seconds=$(($(date +%s) - started))
  if [ "$code" -eq 0 ]; then
    echo "validate: $name: passed (${seconds} s)"
  else
    cat "$log"
    echo "validate: $name: FAILED with exit code $code (${seconds} s; log in $log)"
    failed="$failed
  $name"
  fi
}

# Wine maps the Linux file system to drive Z:.
windows_bundle="Z:$(cd "$windows" && pwd)"
under_wine() {
  tool=$1; shift
  sh cmake/wine-run.sh "$prefix" "$checks/$tool" "$@"
}

# pluginval's own "vst3 validator" step hands the validator the module file rather than the bundle,
# so the validator runs on its own below.
pluginval_args="--strictness-level 10 --validate"
check "pluginval, Linux" "$checks/pluginval" $pluginval_args "$linux"
check "moduleinfotool, Linux" "$checks/moduleinfotool" -validate -path "$linux"
check "validator, Linux" "$checks/validator" -e "$linux"
check "pluginval, Windows" under_wine pluginval.exe $pluginval_args "$windows_bundle"
check "moduleinfotool, Windows" under_wine moduleinfotool.exe -validate -path "$windows_bundle"
check "validator, Windows" under_wine validator.exe -e "$windows_bundle"
WINEPREFIX=$prefix wineserver -w

if [ -n "$failed" ]; then
  echo "validate: these checks failed:$failed" >&2
  exit 1
fi
echo "validate: every check passed on both bundles"
