#!/usr/bin/env python3
"""FTP server of the fiscal delivery tests over a folder (pyftpdlib, 127.0.0.1, a free port).

Arguments: root user password [norename]. Prints "PORT <n>" once it listens and "CMD <command> <argument>" for every
command a client sends after its login; with norename every RNTO is refused. Ends when its standard input closes.
"""
import logging
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password = sys.argv[1:4]
    norename = len(sys.argv) > 4 and sys.argv[4] == "norename"
    logging.getLogger("pyftpdlib").setLevel(logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")

    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            if self.authenticated and cmd in ("STOR", "RNFR", "RNTO", "DELE"):
                print("CMD %s %s" % (cmd, arg), flush=True)
            if norename and cmd == "RNTO":
                self.respond("550 Rename refused.")
                return
            return super().pre_process_command(line, cmd, arg)

    Handler.authorizer = authorizer
    Handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    thread = threading.Thread(target=server.serve_forever, kwargs={"timeout": 0.2}, daemon=True)
    thread.start()
    sys.stdin.read()
    server.close_all()


if __name__ == "__main__":
    main()
