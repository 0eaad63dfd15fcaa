#!/bin/sh
# check_exports.sh windows|linux MODULE: the module exports exactly its entry points, and the Windows
# DLL imports only DLLs that ship with Windows.
set -e
kind=$1 module=$2
if [ "$kind" = windows ]; then
  dump=$(x86_64-w64-mingw32-objdump -p "$module")
  exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^[[:space:]]*\[ *[0-9]+\] [A-Za-z_]/ {print $NF}' | sort | tr '\n' ' ')
  expected="ExitDll GetPluginFactory InitDll "
  imports=$(printf '%s\n' "$dump" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
  for dll in $imports; do
    case "$dll" in
      kernel32.dll|user32.dll|gdi32.dll|ole32.dll|oleaut32.dll|oleacc.dll|shell32.dll|gdiplus.dll|\
      winhttp.dll|msvcrt.dll|advapi32.dll|ntdll.dll|shlwapi.dll|comctl32.dll|uxtheme.dll) ;;
      api-ms-win-*) ;;
      *) echo "imports $dll, which does not ship with Windows"; exit 1 ;;
    esac
  done
else
  exports=$(nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
  expected="GetPluginFactory ModuleEntry ModuleExit "
fi
if [ "$exports" != "$expected" ]; then
  echo "exports: '$exports', expected: '$expected'"
  exit 1
fi
echo "exports: $exports"
