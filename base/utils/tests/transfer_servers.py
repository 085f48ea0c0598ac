#!/usr/bin/env python3
"""Local FTP and SMTP servers for the transfer tests; they bind to 127.0.0.1 only.

ftp  <root> <user> <password> [<cert> <key>]  serves <root>; with a certificate TLS is demanded (AUTH TLS)
smtp <spool> [<cert> <key> <user> <password>]  writes each mail to <spool>/mail<N>.eml with <spool>/mail<N>.env
                                               (sender and recipients); with a certificate STARTTLS and a
                                               login are demanded
Prints "PORT <n>" when listening; ends when its standard input closes.
"""
import os
import socket
import sys
import threading


def wait_for_stdin_close():
    try:
        sys.stdin.read()
    finally:
        os._exit(0)


def serve_ftp(root, user, password, cert=None, key=None):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    logging.getLogger("pyftpdlib").setLevel(logging.WARNING)
    auth = DummyAuthorizer()
    auth.add_user(user, password, root, perm="elradfmwMT")
    if cert:
        handler = type("Tls", (TLS_FTPHandler,), {})
        handler.certfile = cert
        handler.keyfile = key
        handler.tls_control_required = True
        handler.tls_data_required = True
    else:
        handler = type("Plain", (FTPHandler,), {})
    handler.authorizer = auth
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    threading.Thread(target=wait_for_stdin_close, daemon=True).start()
    server.serve_forever(timeout=0.2)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def serve_smtp(spool, cert=None, key=None, user=None, password=None):
    import ssl
    import time
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    counter = [0]

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            counter[0] += 1
            base = os.path.join(spool, "mail%d" % counter[0])
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content or envelope.content)
            with open(base + ".env", "w") as f:
                f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
            return "250 OK"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
            and auth_data.password.decode() == password
        return AuthResult(success=ok)

    kwargs = {}
    if cert:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(cert, key)
        kwargs = dict(tls_context=ctx, require_starttls=True, authenticator=authenticator,
                      auth_required=True, auth_require_tls=True)
    port = free_port()
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print("PORT %d" % port, flush=True)
    wait_for_stdin_close()


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "ftp":
        serve_ftp(*sys.argv[2:])
    else:
        serve_smtp(*sys.argv[2:])
