"""A stand-in SMS gateway for the tests, on 127.0.0.1 only.

usage: sms_gateway.py <cert.pem> <key.pem> [quiet]   (https; without them plain http; quiet: no REQ lines)

Every request is printed as one line "REQ <json>" (method, path, the raw query and its values decoded one by one,
kept in order) before it is answered. The answer depends on the number (msisdn, or gsmto of the older gateway):
  359880000001  "ERR 21 invalid number"          359880000002  HTTP 500 with an HTML page
  359880000003  answers after 3 s                 359880000004  an empty reply
  359880000005  a refusal of 200 KB over many lines ("ERR 99 " and a whole page)
  anything else "OK <id>" (older gateway: "status=OK&id=<id>"; 359880000001 there: "status=ERR&id=bad sender")
Prints "PORT <n>" when listening; ends when its standard input closes.
"""
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit


QUIET = len(sys.argv) > 3 and sys.argv[3] == "quiet"


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = urlsplit(self.path)
        values = parse_qsl(parts.query, keep_blank_values=True, strict_parsing=False, encoding="utf-8",
                           errors="strict")
        if not QUIET:
            print("REQ " + json.dumps({"method": "GET", "path": parts.path, "query": parts.query, "values": values},
                                      ensure_ascii=True), flush=True)
        q = dict(values)
        number = q.get("msisdn", q.get("gsmto", ""))
        old = "gsmto" in q
        if number == "359880000003":
            time.sleep(3)
        if number == "359880000002":
            self.answer(500, "<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html")
        elif number == "359880000005":
            self.answer(200, "ERR 99 " + "\n".join("line %d of the gateway's page" % i for i in range(7000)))
        elif number == "359880000004":
            self.answer(200, "")
        elif number == "359880000001":
            self.answer(200, "status=ERR&id=bad sender" if old else "ERR 21 invalid number")
        else:
            self.answer(200, ("status=OK&id=%s" if old else "OK %s") % q.get("id", "77"))

    def answer(self, status, body, kind="text/plain; charset=utf-8"):
        data = body.encode("utf-8")
        try:
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) >= 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
