#!/usr/bin/env python3
"""Local HTTPS update hosts for the end-to-end update check, one per answer, on 127.0.0.1 only.

usage: https_server.py DIR CLIENT
CLIENT is the system of the update check under test, "windows" or "linux": each reads its own
manifest path, and the hosts answer only that path with manifests listing that system's releases.
DIR holds trusted.pem/trusted.key (signed by the CA the test trusts), untrusted.pem/untrusted.key and
wrong_name.pem/wrong_name.key (signed by the trusted CA for another host name).
For the linux client, which runs in a private network namespace whose resolver knows the update host
as update.lumeo.test, there are also hosts reached by that name, directly and through "proxy", an
HTTP proxy that tunnels to the through_proxy host only.
Writes DIR/ports ("case port" lines) once every host listens, logs every request to DIR/requests
and every request that is not exactly what the update check must send to DIR/violations.
Stops by itself after a while, so a crashed test run leaves nothing behind.
"""
import gzip
import http.server
import json
import os
import socket
import ssl
import sys
import threading
import time

DIR = sys.argv[1]
CLIENT = sys.argv[2]
LIFETIME_S = 150
# Windows releases already installed read the shared path and fail on any "os" they do not know.
PATHS = {"windows": "/updates/v1/lumeo.json", "linux": "/updates/v1/linux/lumeo.json"}
PATH = PATHS[CLIENT]
EXPECTED_HEADERS = {
    "User-Agent": "Orvex-UpdateCheck/1",
    "Accept": "application/json",
    "Accept-Encoding": "identity",
    "Cache-Control": "no-cache",
}
log_lock = threading.Lock()


# Wine's default prefix reports Windows 7 (6.1.7601); any kernel that runs the tests is newer than 3.0.
LOWEST_OS = {"windows": (6, 1, 0), "linux": (3, 0, 0)}


def release(sequence, version, min_os=None):
    return {"os": CLIENT, "format": "vst3", "arch": "x86_64", "channel": "stable",
            "sequence": sequence, "version": version, "min_os": list(min_os or LOWEST_OS[CLIENT])}


def manifest(*releases):
    return json.dumps({"schema": 1, "product": "lumeo", "releases": list(releases)}).encode()


UP_TO_DATE = manifest(release(8, [2, 0, 0]))
NEWER = manifest(release(9, [2, 1, 0]))
NEWER_FOR_LATER_OS = manifest(release(9, [2, 1, 0], (99, 0, 0)))


def padded(size):
    return UP_TO_DATE + b" " * (size - len(UP_TO_DATE))


def log(name, line):
    with log_lock, open(os.path.join(DIR, name), "a") as f:
        f.write(line + "\n")


JSON = ("Content-Type", "application/json")

# case -> (status, headers (a dict, or a list of pairs where a name repeats), body, how it goes out:
# "length", "chunked", "close" (ended with TLS close_notify), "cut" (the connection closed without
# it), "raw" (the headers as given), "drip" or "status_line" (the status line given as the status))
CASES = {
    "up_to_date": (200, {"Content-Type": "application/json"}, UP_TO_DATE, "length"),
    "update_available": (200, {"Content-Type": "application/json; charset=utf-8"}, NEWER, "length"),
    "needs_newer_os": (200, {"Content-Type": "application/json"}, NEWER_FOR_LATER_OS, "length"),
    "capitals_with_charset": (200, {"Content-Type": "APPLICATION/JSON; CHARSET=UTF-8"}, UP_TO_DATE, "length"),
    "moved_301": (301, {"Location": "@up_to_date"}, b"", "length"),
    "found_302": (302, {"Location": "@up_to_date"}, b"", "length"),
    "gzip": (200, {"Content-Type": "application/json", "Content-Encoding": "gzip"}, gzip.compress(UP_TO_DATE),
             "length"),
    "text_json": (200, {"Content-Type": "text/json"}, UP_TO_DATE, "length"),
    "latin1": (200, {"Content-Type": "application/json; charset=iso-8859-1"}, UP_TO_DATE, "length"),
    "length_0": (200, {"Content-Type": "application/json", "Content-Length": "0"}, b"", "raw"),
    "length_16385": (200, {"Content-Type": "application/json"}, padded(16385), "length"),
    "length_mismatch": (200, {"Content-Type": "application/json", "Content-Length": str(len(UP_TO_DATE) + 10)},
                        UP_TO_DATE, "raw"),
    "unsized_16384_chunked": (200, {"Content-Type": "application/json"}, padded(16384), "chunked"),
    "unsized_16385_chunked": (200, {"Content-Type": "application/json"}, padded(16385), "chunked"),
    "unsized_16384_close": (200, {"Content-Type": "application/json"}, padded(16384), "close"),
    "unsized_16385_close": (200, {"Content-Type": "application/json"}, padded(16385), "close"),
    "two_content_types": (200, [JSON, ("Content-Type", "text/html")], UP_TO_DATE, "length"),
    "two_content_encodings": (200, [JSON, ("Content-Encoding", "identity"), ("Content-Encoding", "gzip")],
                              UP_TO_DATE, "length"),
    "two_content_lengths": (200, [JSON, ("Content-Length", str(len(UP_TO_DATE)))] * 2, UP_TO_DATE, "raw"),
    "chunked_with_length": (200, [JSON, ("Content-Length", str(len(UP_TO_DATE)))], UP_TO_DATE, "chunked"),
    "http2_status_line": ("HTTP/2 200", [JSON, ("Content-Length", str(len(UP_TO_DATE)))], UP_TO_DATE, "status_line"),
    "drip": (200, {"Content-Type": "application/json"}, padded(1000), "drip"),
    "drip_headers": (200, {"Content-Type": "application/json", "X-Padding": "p" * 1000}, UP_TO_DATE, "drip_headers"),
    "drip_for_cancel": (200, {"Content-Type": "application/json"}, padded(1000), "drip"),
    "untrusted": (200, {"Content-Type": "application/json"}, UP_TO_DATE, "length"),
    "wrong_name": (200, {"Content-Type": "application/json"}, UP_TO_DATE, "length"),
    # Reads the request and never answers; keeps the connection open.
    "silent": (200, {}, b"", "silent"),
    # Accepts the connection and never takes part in the TLS handshake.
    "stalled_handshake": (200, {}, b"", "stalled_handshake"),
}
# Where a test starts the next check to see that the module is free again, and cancels it at once:
# whether that check's one request went out before the cancel is up to the scheduler.
NEXT_CHECK_HOSTS = ("next_after_drip", "next_after_silent", "next_after_stalled_handshake", "next_after_cancel")
if CLIENT == "linux":
    CASES["unsized_cut"] = (200, {"Content-Type": "application/json"}, UP_TO_DATE, "cut")
    NEXT_CHECK_HOSTS += ("next_after_silent_host_name", "next_after_silent_proxy_name")
    for name in ("by_name", "through_proxy"):
        CASES[name] = CASES["up_to_date"]
for name in NEXT_CHECK_HOSTS:
    CASES[name] = CASES["up_to_date"]
# The name the resolver gives the update host; the proxy tunnels to it only.
UPDATE_HOST_NAME = "update.lumeo.test"
SILENCE_S = 120
ports = {}


def handler_for(case):
    status, headers, body, delivery = CASES[case]
    header_lines = list(headers.items()) if isinstance(headers, dict) else headers

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def setup(self):
            if delivery == "stalled_handshake":
                time.sleep(SILENCE_S)
                raise ConnectionAbortedError("the stalled handshake ends")
            self.request.do_handshake()
            super().setup()

        def check_request(self):
            problems = []
            if self.requestline != "GET %s HTTP/1.1" % PATH:
                problems.append("request line %r" % self.requestline)
            for system, path in PATHS.items():
                if system != CLIENT and self.path == path:
                    problems.append("a %s client asked for the %s manifest" % (CLIENT, system))
            for name, value in EXPECTED_HEADERS.items():
                if self.headers.get_all(name) != [value]:
                    problems.append("%s %r" % (name, self.headers.get_all(name)))
            log("requests", case)
            if problems:
                log("violations", "%s: %s" % (case, "; ".join(problems)))
            return not problems

        def do_GET(self):
            if not self.check_request():
                self.send_response(400)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if delivery == "silent":
                time.sleep(SILENCE_S)
                self.close_connection = True
                return
            if delivery == "drip_headers":
                # The status line at once, then the headers one byte every quarter second, for 7 s.
                self.wfile.write(b"HTTP/1.1 200 OK\r\n")
                self.wfile.flush()
                give_up = time.monotonic() + 7
                for byte in "".join("%s: %s\r\n" % item for item in header_lines).encode():
                    if time.monotonic() > give_up:
                        break
                    self.wfile.write(bytes([byte]))
                    self.wfile.flush()
                    time.sleep(0.25)
                self.close_connection = True
                return
            if delivery == "status_line":
                self.wfile.write(("%s\r\n" % status).encode())
                for name, value in header_lines:
                    self.wfile.write(("%s: %s\r\n" % (name, value)).encode())
                self.wfile.write(b"\r\n" + body)
                self.close_connection = True
                return
            self.send_response(status)
            for name, value in header_lines:
                if value.startswith("@"):
                    value = "https://127.0.0.1:%d%s" % (ports[value[1:]], PATH)
                self.send_header(name, value)
            if delivery in ("length", "drip"):
                self.send_header("Content-Length", str(len(body)))
            elif delivery == "chunked":
                self.send_header("Transfer-Encoding", "chunked")
            elif delivery in ("close", "cut"):
                self.send_header("Connection", "close")
                self.close_connection = True
            self.end_headers()
            if delivery == "chunked":
                for at in range(0, len(body), 1000):
                    piece = body[at:at + 1000]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.write(b"0\r\n\r\n")
            elif delivery == "drip":
                # One byte every quarter second: the whole body would take minutes.
                for byte in body:
                    self.wfile.write(bytes([byte]))
                    self.wfile.flush()
                    time.sleep(0.25)
            else:
                self.wfile.write(body)
            if delivery == "close":
                self.end_securely()
            if delivery in ("raw", "close", "cut"):
                self.close_connection = True

        def end_securely(self):
            # The TLS close_notify that tells a whole close-delimited body from a cut one.
            try:
                # Not waiting long for the client's own close_notify: a client may never send one.
                self.request.settimeout(0.5)
                self.request.unwrap()
            except (OSError, ValueError):
                pass

        def do_POST(self):
            log("requests", case)
            log("violations", "%s: request line %r" % (case, self.requestline))
            self.close_connection = True

    return Handler


class QuietServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes and dropped connections are part of the cases


def serve(case):
    certificate = case if case in ("untrusted", "wrong_name") else "trusted"
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(DIR, certificate + ".pem"), os.path.join(DIR, certificate + ".key"))
    server = QuietServer(("127.0.0.1", 0), handler_for(case))
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    ports[case] = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()


def pump(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    finally:
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def tunnel(client):
    with client:
        request = b""
        while b"\r\n\r\n" not in request and len(request) < 8192:
            data = client.recv(4096)
            if not data:
                return
            request += data
        line = request.split(b"\r\n", 1)[0].decode("latin-1")
        log("requests", "proxy")
        target = "%s:%d" % (UPDATE_HOST_NAME, ports["through_proxy"])
        if line != "CONNECT %s HTTP/1.1" % target:
            log("violations", "proxy: request line %r" % line)
            return
        with socket.create_connection(("127.0.0.1", ports["through_proxy"])) as upstream:
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            back = threading.Thread(target=pump, args=(upstream, client), daemon=True)
            back.start()
            pump(client, upstream)
            back.join(SILENCE_S)


def serve_proxy():
    listener = socket.create_server(("127.0.0.1", 0))
    ports["proxy"] = listener.getsockname()[1]

    def accept_forever():
        while True:
            client, _ = listener.accept()
            threading.Thread(target=tunnel, args=(client,), daemon=True).start()

    threading.Thread(target=accept_forever, daemon=True).start()


for name in CASES:
    serve(name)
if CLIENT == "linux":
    serve_proxy()
with open(os.path.join(DIR, "ports.tmp"), "w") as f:
    for name, port in ports.items():
        f.write("%s %d\n" % (name, port))
os.rename(os.path.join(DIR, "ports.tmp"), os.path.join(DIR, "ports"))
time.sleep(LIFETIME_S)
