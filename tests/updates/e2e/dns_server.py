#!/usr/bin/env python3
"""The resolver of the end-to-end update check's private network namespace, on 127.0.0.1:53 (UDP).

usage: dns_server.py DIR
Answers A questions about the names below with 127.0.0.1 and any other question about them with no
records. About every other name it never says anything, like a resolver whose packets are dropped.
Logs every question as "name TYPE" to DIR/dns_questions, writes DIR/dns_ready once it listens, and
stops by itself after a while.
"""
import os
import socket
import struct
import sys
import time

DIR = sys.argv[1]
LIFETIME_S = 150
ANSWERED = {"update.lumeo.test", "proxy.lumeo.test"}
TYPE_A = 1
TYPE_NAMES = {1: "A", 28: "AAAA"}


def question(packet):
    """The name, the type and the whole question section of a query."""
    at = 12
    labels = []
    while packet[at]:
        length = packet[at]
        labels.append(packet[at + 1:at + 1 + length].decode("ascii", "replace"))
        at += 1 + length
    qtype, = struct.unpack(">H", packet[at + 1:at + 3])
    return ".".join(labels).lower(), qtype, packet[12:at + 5]


def answer(packet, qtype, section):
    ident, flags = struct.unpack(">HH", packet[:4])
    records = b""
    if qtype == TYPE_A:
        # A pointer to the name in the question, class IN, one minute, four bytes of address.
        records = b"\xc0\x0c" + struct.pack(">HHIH", TYPE_A, 1, 60, 4) + socket.inet_aton("127.0.0.1")
    # A response, authoritative, recursion as asked and available, no error.
    reply_flags = 0x8000 | 0x0400 | (flags & 0x0100) | 0x0080
    header = struct.pack(">HHHHHH", ident, reply_flags, 1, 1 if records else 0, 0, 0)
    return header + section + records


def main():
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 53))
    server.settimeout(1)
    open(os.path.join(DIR, "dns_ready"), "w").close()
    stop = time.monotonic() + LIFETIME_S
    while time.monotonic() < stop:
        try:
            packet, client = server.recvfrom(4096)
            name, qtype, section = question(packet)
        except (socket.timeout, IndexError, struct.error):
            continue
        with open(os.path.join(DIR, "dns_questions"), "a") as log:
            log.write("%s %s\n" % (name, TYPE_NAMES.get(qtype, qtype)))
        if name in ANSWERED:
            server.sendto(answer(packet, qtype, section), client)


main()
