#!/bin/sh
# build-deb.sh BUNDLE CONTROL CHANGELOG COPYRIGHT LICENCE WORK DEB: the Debian package of the bundle,
# laid out as Debian's packaging helpers lay one out, its Depends from the shared libraries the module
# needs (dpkg-shlibdeps), the copyright file ending in the licence's text, and every time stamp
# SOURCE_DATE_EPOCH.
set -e
bundle=$1 control=$2 changelog=$3 copyright=$4 licence=$5 work=$6 deb=$7
package=$(sed -n 's/^Package: //p' "$control")
version=$(sed -n 's/^Version: //p' "$control")
listed=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$changelog")
if [ "$listed" != "$version" ]; then
  echo "build-deb: the changelog's latest entry is $listed, the product's version $version" >&2
  exit 1
fi

rm -rf "$work"
root=$work/debian/$package
doc=$root/usr/share/doc/$package
mkdir -p "$root/DEBIAN" "$root/usr/lib/vst3" "$doc"
cp -R "$bundle" "$root/usr/lib/vst3/"
# The licence paragraph in the copyright file's own folding: each line indented, empty lines a dot.
{ cat "$copyright"; printf '\nLicense: Orvex-EULA\n'; sed -e 's/^/ /' -e 's/^ $/ ./' "$licence"; } > "$doc/copyright"
gzip -9nc "$changelog" > "$doc/changelog.gz"
# Debian installs shared objects without the executable bit.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +

module=$(find "$root/usr/lib/vst3" -name '*.so')
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" > "$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "-e${module#"$work"/}" | sed -n 's/^shlibs:Depends=//p')
if [ -z "$depends" ]; then
  echo "build-deb: dpkg-shlibdeps found no dependencies of $module" >&2
  exit 1
fi
# As dpkg-gencontrol counts it: a KiB for every folder, each file rounded up to whole KiB.
size=$(find "$root/usr" \( -type d -printf '1024\n' \) -o \( -type f -printf '%s\n' \) |
       awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
sed -e "s/\${shlibs:Depends}/$depends/" -e "s/\${Installed-Size}/$size/" "$control" > "$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb"
