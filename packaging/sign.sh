#!/bin/sh
# sign.sh DESCRIPTION URL FILE...: signs Windows programs and modules in place (Authenticode, SHA-256)
# with the certificate in the PKCS#12 file LUMEO_SIGN_PFX, whose password osslsigncode reads from the
# file LUMEO_SIGN_PASSWORD_FILE, so that it is never on a command line. The signing time is
# SOURCE_DATE_EPOCH when set: the same commit signs to the same bytes. Without LUMEO_SIGN_PFX it
# leaves the files as they are.
# sign.sh --identity FILE: writes to FILE who signs (the certificate file's checksum, or "unsigned"),
# only when that changed, so that what is signed is made again then; and says so.
set -eu

if [ "$1" = --identity ]; then
  if [ -n "${LUMEO_SIGN_PFX:-}" ]; then
    identity="signed with the certificate $(sha256sum < "$LUMEO_SIGN_PFX")"
    echo "The Windows module, installer and uninstaller are signed with $LUMEO_SIGN_PFX"
  else
    identity=unsigned
    echo "The Windows module, installer and uninstaller are UNSIGNED: set LUMEO_SIGN_PFX to a PKCS#12" \
         "certificate and LUMEO_SIGN_PASSWORD_FILE to a file holding its password to sign them"
  fi
  [ -f "$2" ] && [ "$(cat "$2")" = "$identity" ] || printf '%s\n' "$identity" > "$2"
  exit 0
fi

description=$1 url=$2
shift 2
[ -n "${LUMEO_SIGN_PFX:-}" ] || exit 0
if [ -z "${LUMEO_SIGN_PASSWORD_FILE:-}" ]; then
  echo "sign.sh: LUMEO_SIGN_PFX is set, LUMEO_SIGN_PASSWORD_FILE is not: name the file holding its password" >&2
  exit 1
fi
for file; do
  osslsigncode sign -pkcs12 "$LUMEO_SIGN_PFX" -readpass "$LUMEO_SIGN_PASSWORD_FILE" -h sha256 \
    -n "$description" -i "$url" ${SOURCE_DATE_EPOCH:+-time "$SOURCE_DATE_EPOCH"} \
    -in "$file" -out "$file.signed" >/dev/null || { rm -f "$file.signed"; exit 1; }
  mv "$file.signed" "$file"
done
