#!/usr/bin/env python3
"""A local HTTP server for the tests of GetHTMLText: prints "PORT <n>" and serves until standard input closes.

  /ok        200, a UTF-8 body with Cyrillic text
  /redirect  302 to /ok
  /missing   404 Not Found
  /boom      500 with the reason "Boom"
  /stall     200 headers, part of the body, then nothing for 5 seconds
"""
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

BODY = "Здравей, Корван! <b>ok</b>".encode("utf-8")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, reason, body=b"", headers=()):
        self.send_response(code, reason)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/ok":
            self.reply(200, "OK", BODY, [("Content-Type", "text/html; charset=utf-8")])
        elif self.path == "/redirect":
            self.reply(302, "Found", b"", [("Location", "/ok")])
        elif self.path == "/boom":
            self.reply(500, "Boom", b"server trouble")
        elif self.path == "/stall":
            self.send_response(200, "OK")
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"partial")
            self.wfile.flush()
            time.sleep(5)
        else:
            self.reply(404, "Not Found", b"no such page")


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
