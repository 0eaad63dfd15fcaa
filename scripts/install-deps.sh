#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing (needs root).
set -e
packages="cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libsndfile1-dev juce-modules-source-data g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth x11-utils
  fonts-dejavu-core fonts-liberation python3 openssl ca-certificates ardour python3-pil python3-numpy libpng-dev
  clang-14 libclang-rt-14-dev
  libcairo2-dev libpango1.0-dev libx11-dev libx11-xcb-dev libxcb1-dev libxtst-dev libxdamage-dev xdotool
  libcurl4-openssl-dev libssl-dev
  nsis zip locales openbox dpkg-dev lintian gnupg
  osslsigncode iproute2 util-linux debootstrap"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: run as root (or install these packages first):$missing" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends $missing
fi

# The tests run the plug-in under a host's German locale, whose decimal separator is a comma, and
# the update check under a Turkish one, whose lower case of 'I' is not 'i'.
for locale in de_DE tr_TR; do
  if ! locale -a 2>/dev/null | grep -qix "$locale\.utf-\?8"; then
    if [ "$(id -u)" != 0 ]; then
      echo "install-deps: run as root (or generate the locale: localedef -i $locale -f UTF-8 $locale.UTF-8)" >&2
      exit 1
    fi
    echo "Generating the locale $locale.UTF-8"
    localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
  fi
done
