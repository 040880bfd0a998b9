#!/usr/bin/python3
"""HTTP/HTTPS test server on 127.0.0.1 for the download and URL tests.

Binds a free port (or --port), prints "READY <port>" once listening, and logs
one line per connection ("CONN") and per request ("REQ <method> <path>"),
and for each file served "SENT <name> <bytes>", or "CUT <name> <bytes>" when
the client closed before the end.
Passwords are never logged; a login is logged as "AUTH user=<name>".

Paths:
  /files/<name>            a file from --dir
  /hop/<n>                 302 to /hop/<n-1>; /hop/0 answers "end of chain"
  /redirect?to=<url>       302 to the given URL
  /status/<code>           that status with a short body
  /auth/<name>             a file from --dir behind Basic auth (--user/--password)
  /body/OK, /body/NOK, /body/OK-nl ("OK\\n")
  /stall-after-headers     headers with a Content-Length, then nothing
  /stall-before-status     nothing at all
  /no-length               a body without Content-Length, then close
  /huge-length             a Content-Length far beyond any bound, short body
"""
import argparse
import base64
import http.server
import os
import ssl
import sys
import threading
import urllib.parse

STOP = threading.Event()


def log(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TestHTTP/1.0"

    def setup(self):
        super().setup()
        log("CONN %s:%d" % self.client_address[:2])

    def log_message(self, fmt, *args):
        pass

    def send_body(self, code, body, ctype="text/plain", extra=None):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def redirect(self, location):
        self.send_body(302, b"moved\n", extra={"Location": location})

    def serve_file(self, name):
        base = os.path.realpath(self.server.files)
        path = os.path.realpath(os.path.join(base, name))
        if not path.startswith(base + os.sep) or not os.path.isfile(path):
            self.send_body(404, b"not found\n")
            return
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command == "HEAD":
            return
        # Written in pieces, so that a client that stops reading (a size
        # limit) shows in the log as a cut transfer with the bytes sent.
        sent = 0
        try:
            while sent < len(body):
                self.wfile.write(body[sent:sent + 65536])
                sent = min(len(body), sent + 65536)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            log("CUT %s %d" % (name, sent))
            self.close_connection = True
            return
        log("SENT %s %d" % (name, sent))

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        path = parts.path
        log("REQ %s %s" % (self.command, self.path))
        if path.startswith("/files/"):
            self.serve_file(path[len("/files/"):])
        elif path.startswith("/hop/"):
            n = int(path[len("/hop/"):] or "0")
            if n > 0:
                self.redirect("/hop/%d" % (n - 1))
            else:
                self.send_body(200, b"end of chain\n")
        elif path == "/redirect":
            to = urllib.parse.parse_qs(parts.query).get("to", [""])[0]
            self.redirect(to)
        elif path.startswith("/status/"):
            code = int(path[len("/status/"):])
            self.send_body(code, b"status %d\n" % code)
        elif path.startswith("/auth/"):
            self.auth(path[len("/auth/"):])
        elif path == "/body/OK":
            self.send_body(200, b"OK")
        elif path == "/body/NOK":
            self.send_body(200, b"NOK")
        elif path == "/body/OK-nl":
            self.send_body(200, b"OK\n")
        elif path == "/stall-after-headers":
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.end_headers()
            self.wfile.flush()
            STOP.wait(30)
        elif path == "/stall-before-status":
            STOP.wait(30)
        elif path == "/no-length":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"OK")
            self.close_connection = True
        elif path == "/huge-length":
            self.send_response(200)
            self.send_header("Content-Length", "99999999999")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"OK")
            self.close_connection = True
        else:
            self.send_body(404, b"not found\n")

    def auth(self, name):
        header = self.headers.get("Authorization", "")
        user, password = None, None
        if header.startswith("Basic "):
            try:
                user, _, password = base64.b64decode(header[6:]).decode().partition(":")
            except Exception:
                user = None
        if user is not None:
            log("AUTH user=%s" % user)
        if user != self.server.user or password != self.server.password:
            self.send_body(401, b"login required\n",
                           extra={"WWW-Authenticate": 'Basic realm="test"'})
            return
        self.serve_file(name)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--dir", default=".")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    a = p.parse_args()
    srv = Server(("127.0.0.1", a.port), Handler)
    srv.files = a.dir
    srv.user = a.user
    srv.password = a.password
    if a.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(a.cert, a.key)
        srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
    log("READY %d" % srv.server_address[1])
    try:
        srv.serve_forever(poll_interval=0.05)
    finally:
        STOP.set()


if __name__ == "__main__":
    main()
