#!/bin/sh
# run_e2e.sh TEST_EXE WINEPREFIX|native [UNLOAD_TEST_EXE]: the update check end to end, under Wine through WinHTTP or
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
#
# Names: natively the whole run happens in a private network and mount namespace of its own, with
# only a loopback interface and its own /etc/resolv.conf, /etc/hosts and /etc/nsswitch.conf (bind
# mounts that only this namespace sees). Its resolver, dns_server.py on 127.0.0.1:53, gives the
# update host a name and never answers about others, so lookups that succeed and lookups that never
# end are both tried, and nothing is ever asked of the machine's own resolver.
set -u
exe=$1
prefix=$2
unload_exe=${3:-}
here=$(dirname "$0")

fail() { echo "updates_e2e: $*" >&2; exit 1; }
tools="python3 openssl timeout"
[ "$prefix" = native ] && tools="$tools unshare ip mount"
[ "$prefix" = native ] || tools="$tools wine"
for tool in $tools; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed; the end-to-end update check cannot run"
done

if [ "$prefix" = native ] && [ -z "${LUMEO_E2E_NAMESPACE:-}" ]; then
  unshare --net --mount true 2>/dev/null ||
    fail "cannot make a private network and mount namespace (unshare --net --mount needs root)"
  LUMEO_E2E_NAMESPACE=1 exec unshare --net --mount sh "$0" "$@"
fi

work=$(mktemp -d /tmp/lumeo-updates-e2e.XXXXXX) || fail "no temporary folder"
server=""
resolver=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  [ -n "$resolver" ] && kill "$resolver" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

if [ "$prefix" = native ]; then
  ip link set lo up || fail "cannot bring up the namespace's loopback interface"
  # glibc gives up on a silent resolver after 8 s: within the run, well past a check's budget.
  printf 'nameserver 127.0.0.1\noptions timeout:4 attempts:2\n' >"$work/resolv.conf"
  printf '127.0.0.1 localhost\n::1 localhost\n' >"$work/hosts"
  printf 'hosts: files dns\n' >"$work/nsswitch.conf"
  for file in resolv.conf hosts nsswitch.conf; do
    mount --bind "$work/$file" "/etc/$file" || fail "cannot give the namespace its own /etc/$file"
  done
fi

# The CA's extensions from a configuration of its own: OpenSSL 1.1 (Debian 11's, where the release
# build's test runs) adds -addext's beside its default configuration's, and a CA with two basic
# constraints is none.
make_ca() {  # name
  printf '[req]\ndistinguished_name=dn\n[dn]\n[ca]\nbasicConstraints=critical,CA:TRUE\n%s\n%s\n' \
    "keyUsage=critical,keyCertSign,cRLSign" "subjectKeyIdentifier=hash" >"$work/ca.cnf" &&
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Lumeo update check $1 CA" \
    -config "$work/ca.cnf" -extensions ca -keyout "$work/$1-ca.key" -out "$work/$1-ca.pem" 2>/dev/null
}
make_host_certificate() {  # name, CA name[, host name instead of 127.0.0.1]
  names=${3:+DNS:$3}
  openssl req -newkey rsa:2048 -nodes -subj "/CN=${3:-127.0.0.1}" \
    -keyout "$work/$1.key" -out "$work/$1.csr" 2>/dev/null &&
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
    "${names:-IP:127.0.0.1,DNS:127.0.0.1,DNS:update.lumeo.test}" >"$work/$1.ext" &&
  openssl x509 -req -in "$work/$1.csr" -CA "$work/$2-ca.pem" -CAkey "$work/$2-ca.key" -CAcreateserial \
    -days 2 -extfile "$work/$1.ext" -out "$work/$1.pem" 2>/dev/null
}
make_ca test && make_ca rogue || fail "openssl could not create the test CAs"
make_host_certificate trusted test && make_host_certificate untrusted rogue &&
  make_host_certificate wrong_name test update.invalid ||
  fail "openssl could not create the host certificates"
openssl x509 -in "$work/test-ca.pem" -outform DER -out "$work/test-ca.der" || fail "openssl could not convert the CA"

await_file() {  # file, process, what
  waited=0
  while [ ! -f "$1" ]; do
    kill -0 "$2" 2>/dev/null || fail "$3 did not start"
    [ "$waited" -ge 150 ] && fail "$3 did not listen within 15 s"
    sleep 0.1
    waited=$((waited + 1))
  done
}

client=windows
[ "$prefix" = native ] && client=linux
if [ "$prefix" = native ]; then
  python3 "$here/dns_server.py" "$work" &
  resolver=$!
  await_file "$work/dns_ready" "$resolver" "the namespace's resolver"
fi
python3 "$here/https_server.py" "$work" "$client" &
server=$!
await_file "$work/ports" "$server" "the local HTTPS server"

if [ "$prefix" = native ]; then
  LUMEO_E2E_DIR="$work" timeout 120 "$exe"
else
  LUMEO_E2E_DIR="Z:$work" timeout 120 "$here/../../../cmake/wine-run.sh" "$prefix" "$exe"
fi
status=$?
[ "$status" -eq 124 ] && fail "the test program did not finish within 120 s"
# The module unloaded while its check waits for a name that the resolver never answers.
if [ -n "$unload_exe" ]; then
  LUMEO_E2E_DIR="$work" timeout 60 "$unload_exe"
  unload_status=$?
  [ "$unload_status" -eq 124 ] && fail "the unload test did not finish within 60 s"
  [ "$status" -eq 0 ] && status=$unload_status
fi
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
# Each name a check reached its host by was looked up once, by the check itself: libcurl never
# looked it up again. Through the proxy, the update host's name is the proxy's to look up.
if [ "$prefix" = native ]; then
  for name in update.lumeo.test proxy.lumeo.test; do
    count=$(grep -cx "$name A" "$work/dns_questions" 2>/dev/null)
    [ "${count:-0}" -eq 1 ] || fail "the resolver was asked ${count:-0} times for the address of $name, expected once"
  done
fi
echo "updates_e2e: all hosts saw exactly the expected requests"
