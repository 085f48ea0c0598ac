#!/usr/bin/env python3
"""A slow FTP server for the remote-support window's tests; it binds to 127.0.0.1 only.

ftp-slow <root> <user> <password> <bytes per second>  serves <root>, sending at most that many bytes a second
Prints "PORT <n>" when listening; ends when its standard input closes.
"""
import logging
import os
import sys
import threading


def wait_for_stdin_close():
    try:
        sys.stdin.read()
    finally:
        os._exit(0)


def serve_slow_ftp(root, user, password, rate):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer
    logging.getLogger("pyftpdlib").setLevel(logging.WARNING)
    auth = DummyAuthorizer()
    auth.add_user(user, password, root, perm="elr")
    dtp = type("Slow", (ThrottledDTPHandler,), {})
    dtp.read_limit = int(rate)
    handler = type("Plain", (FTPHandler,), {})
    handler.authorizer = auth
    handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    threading.Thread(target=wait_for_stdin_close, daemon=True).start()
    server.serve_forever(timeout=0.2)


if __name__ == "__main__":
    if sys.argv[1] == "ftp-slow":
        serve_slow_ftp(*sys.argv[2:])
