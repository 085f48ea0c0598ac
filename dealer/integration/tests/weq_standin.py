"""A stand-in of the WEQ web site's API for tests (http.server on 127.0.0.1).

Usage: weq_standin.py <folder>. The test writes the answers' modes into <folder>/login.txt and <folder>/post.txt;
every request is appended to <folder>/requests.txt as one line: method, a tab, the path with its query, a tab,
the body (form-decoded field "input" for a post, hexadecimal UTF-8 so that it stays on one line).
Login modes: lines (root lines), wrapped (root holding lines), refused (Code 0), empty.
Post modes: result (root result), wrapped, refused (code 0), empty, error500.
Prints "PORT n" once it listens; ends when its standard input closes.
"""
import http.server
import os
import sys
import threading
import urllib.parse

FOLDER = sys.argv[1]

LINE = ('<line><Code>%s</Code><Message>%s</Message><Comp_Id>W-17</Comp_Id>'
        '<BusinessGroup_Id>BG-3</BusinessGroup_Id><UserId>U-905</UserId></line>')
LOGIN = {
    'lines': '<?xml version="1.0" encoding="utf-8"?><lines>' + LINE % ('1', '') + '</lines>',
    'wrapped': '<answer><lines>' + LINE % ('1', '') + '</lines></answer>',
    'refused': '<lines>' + LINE % ('0', 'Грешна парола') + '</lines>',
    'empty': '',
}
POST = {
    'result': '<result><code>1</code><message>OK</message></result>',
    'wrapped': '<answer><result><code>1</code><message>OK</message></result></answer>',
    'refused': '<result><code>0</code><message>Дублирана оферта</message></result>',
    'empty': '',
}


def mode(name):
    with open(os.path.join(FOLDER, name)) as f:
        return f.read().strip()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def record(self, body):
        with open(os.path.join(FOLDER, 'requests.txt'), 'a') as f:
            f.write('%s\t%s\t%s\n' % (self.command, self.path, body.encode('utf-8').hex()))

    def answer(self, status, text):
        data = text.encode('utf-8')
        self.send_response(status)
        self.send_header('Content-Type', 'text/xml; charset=utf-8')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.record('')
        if not self.path.startswith('/api/GetLoginCredidentials?'):
            return self.answer(404, 'not here')
        self.answer(200, LOGIN[mode('login.txt')])

    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        raw = self.rfile.read(length).decode('ascii')
        form = urllib.parse.parse_qs(raw, keep_blank_values=True, strict_parsing=True, encoding='utf-8')
        ok = (self.path == '/api/AddServiceOrder' and list(form) == ['input'] and
              self.headers.get('Content-Type', '').startswith('application/x-www-form-urlencoded'))
        self.record(form['input'][0] if ok else raw)
        if not ok:
            return self.answer(400, 'bad form')
        m = mode('post.txt')
        if m == 'error500':
            return self.answer(500, 'boom')
        self.answer(200, POST[m])


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print('PORT %d' % server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()
server.shutdown()
