#!/usr/bin/python3
"""HTTP test server on 127.0.0.1 for the redirect-service tests.

Answers from a route file (--routes, JSON, read again on every request so a
test can change it between steps):

  {"/service.do?method=redirect&mac=02-00-00-00-00-01":
       {"status": 302, "location": "http://127.0.0.1:1234/prov/"},
   "/prov/q000000000023.cfg": {"status": 404},
   "/prov/020000000001.cfg": {"status": 200, "user": "bob", "password": "x"}}

A request's path with its query is looked up first, then the path alone;
anything else is 404. A route with "user" answers 401 unless the request
carries those Basic credentials. Binds a free port, prints "READY <port>",
then one line per request ("REQ <path with query>") and per login attempt
("AUTH user=<name>"); passwords are never logged.
"""
import argparse
import base64
import http.server
import json
import sys


def log(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def answer(self, code, extra=None):
        body = b"status %d\n" % code
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        log("REQ %s" % self.path)
        try:
            with open(self.server.routes) as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        route = routes.get(self.path) or routes.get(self.path.split("?", 1)[0])
        if route is None:
            self.answer(404)
            return
        if "user" in route:
            header = self.headers.get("Authorization", "")
            user, password = None, None
            if header.startswith("Basic "):
                try:
                    user, _, password = base64.b64decode(header[6:]).decode().partition(":")
                except Exception:
                    user = None
            if user is not None:
                log("AUTH user=%s" % user)
            if user != route["user"] or password != route.get("password", ""):
                self.answer(401, {"WWW-Authenticate": 'Basic realm="prov"'})
                return
        extra = {"Location": route["location"]} if "location" in route else None
        self.answer(int(route.get("status", 200)), extra)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--routes", required=True)
    a = p.parse_args()
    srv = Server(("127.0.0.1", 0), Handler)
    srv.routes = a.routes
    log("READY %d" % srv.server_address[1])
    srv.serve_forever(poll_interval=0.05)


if __name__ == "__main__":
    main()
