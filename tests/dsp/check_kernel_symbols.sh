#!/bin/sh
# check_kernel_symbols.sh OBJDUMP ARCHIVE: the AVX kernels' object files may define no function the
# linker could share with other files. An inline function emitted there would carry AVX instructions,
# and if the linker kept that copy for the whole module, a processor without AVX would crash in it.
set -u
objdump=$1
archive=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" && ar x "$archive" || { echo "cannot unpack $archive" >&2; exit 1; }
found=0
status=0
for object in *avx*.o*; do
  [ -f "$object" ] || continue
  found=1
  # ELF keeps shared copies in COMDAT groups, PE/COFF in sections marked to link once.
  shared=$("$objdump" -h "$object" | grep -E "^ +[0-9]+ +\.group|LINK_ONCE" || true)
  if [ -n "$shared" ]; then
    echo "$object defines code the linker may share with other files:" >&2
    echo "$shared" | head -20 >&2
    status=1
  fi
done
[ "$found" = 1 ] || { echo "no AVX kernel objects in $archive" >&2; exit 1; }
[ "$status" = 0 ] && echo "the AVX kernels define nothing shared"
exit $status
