#!/bin/sh
# check_linux_needs.sh MODULE [GLIBC]: the Linux module carries its C++ runtime and loads libcurl
# (and through it OpenSSL) only when an update check runs, so it needs no library that differs
# between distributions; with GLIBC, it asks for no glibc symbol version newer than that.
set -e
module=$1 glibc=$2
needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in $needed; do
  case "$library" in
    libstdc++*|libgcc_s*|libcurl*|libssl*|libcrypto*) echo "needs $library"; exit 1 ;;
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
