#!/bin/sh
# run_e2e.sh TEST_EXE WINEPREFIX|native: the update check end to end, under Wine through WinHTTP or
# natively through libcurl, against local HTTPS hosts on 127.0.0.1. The hosts answer only the
# manifest path of the client's system (Windows under Wine, Linux natively) and log any other.
#
# Trust: the machine's trust store (/etc/ssl/certs) is never touched. Wine builds its root store
# from that store into a registry key of the Wine prefix that lives only while the prefix's
# wineserver runs; the test program adds the test CA made here to that key of the build's own test
# prefix and deletes it again when it ends (and removes any left over by a killed run first). The
# "untrusted" host's certificate comes from a second CA that nothing trusts, so it shows that
# certificate validation stays on; the "wrong_name" host's comes from the test CA but names another
# host, so it shows that host names are checked. Natively the test program hands the test CA to
# libcurl for its own requests only.
set -u
exe=$1
prefix=$2
here=$(dirname "$0")

fail() { echo "updates_e2e: $*" >&2; exit 1; }
tools="python3 openssl timeout"
[ "$prefix" = native ] || tools="$tools wine"
for tool in $tools; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed; the end-to-end update check cannot run"
done

work=$(mktemp -d /tmp/lumeo-updates-e2e.XXXXXX) || fail "no temporary folder"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

make_ca() {  # name
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Lumeo update check $1 CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$work/$1-ca.key" -out "$work/$1-ca.pem" 2>/dev/null
}
make_host_certificate() {  # name, CA name[, host name instead of 127.0.0.1]
  names=${3:+DNS:$3}
  openssl req -newkey rsa:2048 -nodes -subj "/CN=${3:-127.0.0.1}" \
    -keyout "$work/$1.key" -out "$work/$1.csr" 2>/dev/null &&
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
    "${names:-IP:127.0.0.1,DNS:127.0.0.1}" >"$work/$1.ext" &&
  openssl x509 -req -in "$work/$1.csr" -CA "$work/$2-ca.pem" -CAkey "$work/$2-ca.key" -CAcreateserial \
    -days 2 -extfile "$work/$1.ext" -out "$work/$1.pem" 2>/dev/null
}
make_ca test && make_ca rogue || fail "openssl could not create the test CAs"
make_host_certificate trusted test && make_host_certificate untrusted rogue &&
  make_host_certificate wrong_name test update.invalid ||
  fail "openssl could not create the host certificates"
openssl x509 -in "$work/test-ca.pem" -outform DER -out "$work/test-ca.der" || fail "openssl could not convert the CA"

client=windows
[ "$prefix" = native ] && client=linux
python3 "$here/https_server.py" "$work" "$client" &
server=$!
waited=0
while [ ! -f "$work/ports" ]; do
  kill -0 "$server" 2>/dev/null || fail "the local HTTPS server did not start"
  [ "$waited" -ge 150 ] && fail "the local HTTPS server did not listen within 15 s"
  sleep 0.1
  waited=$((waited + 1))
done

if [ "$prefix" = native ]; then
  LUMEO_E2E_DIR="$work" timeout 120 "$exe"
else
  LUMEO_E2E_DIR="Z:$work" timeout 120 "$here/../../../cmake/wine-run.sh" "$prefix" "$exe"
fi
status=$?
[ "$status" -eq 124 ] && fail "the test program did not finish within 120 s"
if [ -s "$work/violations" ]; then
  cat "$work/violations" >&2
  fail "requests differed from what the update check must send"
fi
[ "$status" -ne 0 ] && exit "$status"

# Exactly one request per reachable host: nothing retried, no redirect followed; none where the
# connection is refused or never becomes secure. A next_after_* host takes one check that is
# cancelled as soon as it starts, so it sees that check's request or none, never more.
for case in $(cut -d' ' -f1 "$work/ports"); do
  count=$(grep -cx "$case" "$work/requests" 2>/dev/null)
  least=1 most=1
  case "$case" in
    untrusted | wrong_name | stalled_handshake) least=0 most=0 ;;
    next_after_*) least=0 ;;
  esac
  expected=$least
  [ "$least" -eq "$most" ] || expected="$least to $most"
  [ "${count:-0}" -ge "$least" ] && [ "${count:-0}" -le "$most" ] ||
    fail "host $case saw ${count:-0} requests, expected $expected"
done
echo "updates_e2e: all hosts saw exactly the expected requests"
