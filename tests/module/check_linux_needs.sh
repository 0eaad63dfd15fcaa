#!/bin/sh
# check_linux_needs.sh MODULE [GLIBC]: the Linux module carries its C++ runtime and loads libcurl
# (and through it OpenSSL) only when an update check runs, so it needs only what every desktop
# distribution has: glibc, X11 (xcb), Cairo and Pango with GLib and HarfBuzz; with GLIBC, it asks
# for no glibc symbol version newer than that.
set -e
module=$1 glibc=$2
needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in $needed; do
  case "$library" in
    libc.so.*|libm.so.*|libdl.so.*|libpthread.so.*|libanl.so.*|librt.so.*|ld-linux-x86-64.so.*) ;;
    libxcb.so.*|libX11.so.*|libcairo.so.*|libpango-1.0.so.*|libpangocairo-1.0.so.*) ;;
    libglib-2.0.so.*|libgobject-2.0.so.*|libharfbuzz.so.*) ;;
    # A sanitizer build's runtime, which only its tests load.
    libclang_rt.*) ;;
    *) echo "needs $library, which not every distribution has"; exit 1 ;;
  esac
done
versions=$(objdump -T "$module" | awk '$0 ~ /\*UND\*/ && $(NF-1) ~ /_[0-9]/ {print $(NF-1)}' | tr -d '()' | sort -u)
for version in $versions; do
  case "$version" in
    GLIBC_[0-9]*)
      if [ -n "$glibc" ] && [ "$(printf '%s\n%s\n' "${version#GLIBC_}" "$glibc" | sort -V | tail -1)" != "$glibc" ]; then
        echo "asks for $version, newer than glibc $glibc"; exit 1
      fi ;;
    *) echo "asks for $version, which not every distribution has"; exit 1 ;;
  esac
done
echo "needs: $(echo $needed); versions: $(echo $versions)"
