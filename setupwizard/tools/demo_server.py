#!/usr/bin/python3
"""Redirect service and provisioning server of the setup program's demo, on
127.0.0.1 only. Binds a free port (or --port), prints "READY <port>" once
listening and one line per request ("REQ <path> <status>").

  /service.do?method=redirect&mac=<MAC>  302 to /redirect/ (the phone's server)
  /redirect/q000000000023.cfg            404 (no common file there)
  /redirect/<MAC without separators>.cfg 200 (the per-phone file)
  /prov/q000000000023.cfg                200 (the configured server of the
                                         flows without redirect)
Anything else: 404.
"""
import argparse
import http.server
import re
import sys
import urllib.parse

COMMON = "q000000000023.cfg"
CONFIG = b"#!version:1.0.0.1\n# provisioning file of the demo\nlocal_time.time_zone = +1\n"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "DemoProvisioning/1.0"

    def log_message(self, fmt, *args):
        pass

    def answer(self, status, body=b"", location=None):
        self.send_response(status)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        sys.stdout.write("REQ %s %d\n" % (urllib.parse.urlsplit(self.path).path, status))
        sys.stdout.flush()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        port = self.server.server_address[1]
        if url.path == "/service.do" and query.get("method") == ["redirect"] and query.get("mac"):
            self.answer(302, b"", "http://127.0.0.1:%d/redirect/" % port)
        elif url.path == "/redirect/" + COMMON:
            self.answer(404, b"not here\n")
        elif re.fullmatch(r"/redirect/[0-9A-Fa-f]{12}\.cfg", url.path):
            self.answer(200, CONFIG)
        elif url.path == "/prov/" + COMMON:
            self.answer(200, CONFIG)
        else:
            self.answer(404, b"not found\n")

    do_HEAD = do_GET


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    sys.stdout.write("READY %d\n" % server.server_address[1])
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
