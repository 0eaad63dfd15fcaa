#!/bin/sh
# checksums.sh DIST: SHA256SUMS of every release file in DIST, subfolders too, by path within DIST;
# with LUMEO_GPG_KEY (a key id in the caller's GnuPG keyring) also its detached signature
# SHA256SUMS.asc. A key that cannot sign fails the release rather than leaving it unsigned.
set -e
cd "$1"
rm -f SHA256SUMS SHA256SUMS.asc
sums=$(find . -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 sha256sum)
printf '%s\n' "$sums" > SHA256SUMS
if [ -z "$LUMEO_GPG_KEY" ]; then
  echo "SHA256SUMS is not signed: set LUMEO_GPG_KEY to a key id in your GnuPG keyring to sign it"
  exit 0
fi
gpg --batch --yes --local-user "$LUMEO_GPG_KEY" --armor --detach-sign --output SHA256SUMS.asc SHA256SUMS
echo "SHA256SUMS signed with $LUMEO_GPG_KEY: SHA256SUMS.asc"
