#!/usr/bin/python3
"""FTP test server on 127.0.0.1 (pyftpdlib).

Serves --dir read-only to anonymous (unless --no-anonymous) and to
--user/--password, prints
"READY <port>" once listening and "LOGIN <user>" for each accepted login.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def log(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Handler(FTPHandler):
    def on_login(self, username):
        log("LOGIN %s" % username)

    def on_login_failed(self, username, password):
        log("LOGIN-FAILED %s" % username)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--dir", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--no-anonymous", action="store_true")
    a = p.parse_args()
    logging.basicConfig(level=logging.WARNING)
    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.dir, perm="elr")
    if not a.no_anonymous:
        auth.add_anonymous(a.dir, perm="elr")
    Handler.authorizer = auth
    Handler.auth_failed_timeout = 0.05
    Handler.passive_ports = None
    Handler.masquerade_address = None
    srv = FTPServer(("127.0.0.1", a.port), Handler)
    log("READY %d" % srv.address[1])
    srv.serve_forever(timeout=0.05)


if __name__ == "__main__":
    main()
