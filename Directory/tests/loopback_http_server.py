#!/usr/bin/python3
"""Loopback HTTP server for the remote and BroadSoft phonebook tests and
benchmarks.

Serves the files of --dir and logs one line per request so the tests can
tell which pages were fetched and with which credentials:
  REQ <path with query>                      (no --auth given)
  REQ <path with query> AUTH <user>|NONE|BAD (with --auth; the password is
                                              never logged)
With one or more --auth user:password every request must carry HTTP Basic
authentication of one of them; others get 401 with a Basic challenge.
Prints "READY <port>" when listening.

  /<name>[?query]        the file <name> of --dir (404 when missing);
                         "{BASE}" in it becomes http://127.0.0.1:<port>,
                         "{SEQ}" the number of requests of that path so far
                         (1 for the first)
  /hold/<name>           the same, answered only after /release/<name>
  /release/<name>        lets the held requests of <name> go (no auth needed)
"""
import argparse
import base64
import http.server
import os
import sys
import threading
import urllib.parse

LOCK = threading.Lock()
GATES = {}
SEQ = {}


def log(line):
    with LOCK:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def gate(name):
    with LOCK:
        return GATES.setdefault(name, threading.Event())


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        pass

    def reply(self, code, body, extra=None):
        self.send_response(code)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def who(self):
        header = self.headers.get("Authorization", "")
        if not header:
            return "NONE"
        if not header.startswith("Basic "):
            return "BAD"
        try:
            user, _, password = base64.b64decode(header[6:]).decode().partition(":")
        except Exception:
            return "BAD"
        return user if self.server.auth.get(user) == password else "BAD"

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        path = parts.path
        if path.startswith("/release/"):
            gate(path[len("/release/"):]).set()
            self.reply(200, b"released\n")
            return
        if self.server.auth:
            who = self.who()
            log("REQ %s AUTH %s" % (self.path, who))
            if who in ("NONE", "BAD"):
                self.reply(401, b"unauthorized\n", {"WWW-Authenticate": 'Basic realm="directory"'})
                return
        else:
            log("REQ %s" % self.path)
        with LOCK:
            SEQ[path] = SEQ.get(path, 0) + 1
            seq = SEQ[path]
        if path.startswith("/hold/"):
            name = path[len("/hold/"):]
            gate(name).wait(20)
        else:
            name = path[1:]
        base = os.path.realpath(self.server.files)
        full = os.path.realpath(os.path.join(base, name))
        if not full.startswith(base + os.sep) or not os.path.isfile(full):
            self.reply(404, b"not found\n")
            return
        with open(full, "rb") as f:
            body = f.read()
        body = body.replace(b"{BASE}", self.server.base.encode())
        body = body.replace(b"{SEQ}", str(seq).encode())
        self.reply(200, body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", default=".")
    p.add_argument("--auth", action="append", default=[])
    a = p.parse_args()
    srv = Server(("127.0.0.1", 0), Handler)
    srv.files = a.dir
    srv.auth = dict(x.split(":", 1) for x in a.auth)
    srv.base = "http://127.0.0.1:%d" % srv.server_address[1]
    log("READY %d" % srv.server_address[1])
    srv.serve_forever(poll_interval=0.05)


if __name__ == "__main__":
    main()
