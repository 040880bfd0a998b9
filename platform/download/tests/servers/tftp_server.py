#!/usr/bin/python3
"""TFTP test server on 127.0.0.1 that needs no privileges.

Serves the files of --dir read-only: read requests (RFC 1350) with the
blksize, tsize and timeout options (RFC 2347-2349); write requests and names
that leave --dir are refused. It never changes user or root directory, so an
ordinary user runs it as it is. Prints "READY <port>" once bound (--port 0
takes a free port), then per request "RRQ <file>", and "SENT <file> <bytes>"
or "ERROR <code> <file>".
"""
import argparse
import os
import socket
import struct
import sys
import threading

OP_RRQ, OP_WRQ, OP_DATA, OP_ACK, OP_ERROR, OP_OACK = 1, 2, 3, 4, 5, 6
RETRIES = 5

lock = threading.Lock()


def log(line):
    with lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def send_error(sock, addr, code, text):
    sock.sendto(struct.pack("!HH", OP_ERROR, code) + text.encode("ascii") + b"\0", addr)


def exchange(sock, client, packet, block):
    """Send packet until the client acknowledges block; False when it gives up."""
    for _ in range(RETRIES):
        sock.sendto(packet, client)
        while True:
            try:
                data, addr = sock.recvfrom(65536)
            except socket.timeout:
                break
            if addr != client:
                send_error(sock, addr, 5, "Unknown transfer ID")
                continue
            if len(data) < 4:
                continue
            op, number = struct.unpack("!HH", data[:4])
            if op == OP_ACK and number == block:
                return True
            if op == OP_ERROR:
                return False
            # A duplicate of an older acknowledgement: keep waiting.
    return False


def options(parts):
    opts = {}
    for i in range(0, len(parts) - 1, 2):
        opts[parts[i].decode("ascii", "replace").lower()] = parts[i + 1].decode("ascii", "replace")
    return opts


def serve(root, request, client):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    try:
        parts = request[2:].split(b"\0")
        if len(parts) < 3 or parts[-1] != b"":
            send_error(sock, client, 4, "Illegal TFTP operation")
            return
        name = parts[0].decode("ascii", "replace")
        log("RRQ %s" % name)
        path = os.path.realpath(os.path.join(root, name.lstrip("/")))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            send_error(sock, client, 1, "File not found")
            log("ERROR 1 %s" % name)
            return
        try:
            with open(path, "rb") as f:
                content = f.read()
        except OSError:
            send_error(sock, client, 2, "Access violation")
            log("ERROR 2 %s" % name)
            return
        opts = options(parts[2:-1])
        blksize, timeout, ack = 512, 1.0, []
        try:
            if "blksize" in opts and 8 <= int(opts["blksize"]) <= 65464:
                blksize = int(opts["blksize"])
                ack.append(("blksize", str(blksize)))
            if "timeout" in opts and 1 <= int(opts["timeout"]) <= 255:
                timeout = float(int(opts["timeout"]))
                ack.append(("timeout", opts["timeout"]))
        except ValueError:
            send_error(sock, client, 8, "Bad option")
            log("ERROR 8 %s" % name)
            return
        if "tsize" in opts:
            ack.append(("tsize", str(len(content))))
        sock.settimeout(timeout)
        if ack:
            packet = struct.pack("!H", OP_OACK) + b"".join(
                k.encode("ascii") + b"\0" + v.encode("ascii") + b"\0" for k, v in ack)
            if not exchange(sock, client, packet, 0):
                log("ERROR 0 %s" % name)
                return
        block, offset = 1, 0
        while True:
            chunk = content[offset:offset + blksize]
            packet = struct.pack("!HH", OP_DATA, block & 0xFFFF) + chunk
            if not exchange(sock, client, packet, block & 0xFFFF):
                log("ERROR 0 %s" % name)
                return
            offset += len(chunk)
            block += 1
            if len(chunk) < blksize:
                break
        log("SENT %s %d" % (name, len(content)))
    finally:
        sock.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--dir", required=True)
    a = p.parse_args()
    root = os.path.realpath(a.dir)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", a.port))
    log("READY %d" % sock.getsockname()[1])
    while True:
        data, client = sock.recvfrom(65536)
        if len(data) < 2:
            continue
        op = struct.unpack("!H", data[:2])[0]
        if op == OP_RRQ:
            threading.Thread(target=serve, args=(root, data, client), daemon=True).start()
        elif op == OP_WRQ:
            send_error(sock, client, 2, "Access violation")
        else:
            send_error(sock, client, 4, "Illegal TFTP operation")


if __name__ == "__main__":
    main()
