"""A stand-in of the car maker's A2A gateway for tests: one XML request per TCP connection on 127.0.0.1.

Usage: a2a_standin.py <folder>. Before each connection the test writes the answer's mode into <folder>/mode.txt;
the gateway keeps the request it received in <folder>/request.bin. Modes:
  ok           the answer with three criteria
  bytewise     the same answer, one byte at a time
  silent       reads the request and answers nothing (the connection stays open)
  noseparator  sends the start of an envelope that never ends its start tag, then stays silent
  close        closes the connection without answering
  code0105     envelope returnCode 0105
  code0201     envelope returnCode 0201
  nostatus     envelope 0000, the answer document without status 0000
  notxml       envelope 0000, status 0000, a document that is not well-formed
  banner       another service's greeting line ("SSH-2.0-..."), then stays silent
  http         an HTTP error answer, then closes
  trickle      one byte of an envelope's start every 50 ms, never ending it
  hugehead     bytes without end, as fast as the client takes them, never ending the start tag
  hugebody     the envelope's start tag, then bytes without end, never ending the envelope
Prints "PORT n" once it listens; ends when its standard input closes.
"""
import asyncio
import os
import sys

FOLDER = sys.argv[1]

CRITERIA = (
    '<Critere codeObjet="V01" codeCritere="MARQUE" libelle="Марка">VOSTREL</Critere>'
    '<Critere codeObjet="V01" codeCritere="MODELE" libelle="Model">Kestra &amp; Co</Critere>'
    '<Critere codeObjet="V02" codeCritere="ENERGIE" libelle="Fuel">Diesel</Critere>'
)


def document(status, body=CRITERIA):
    return ('<?xml version="1.0" encoding="UTF-8"?><Response><MQ_Response status="%s"><Donnees>'
            '<TousLesCriteres>%s</TousLesCriteres></Donnees></MQ_Response></Response>' % (status, body))


def envelope(code, key, doc):
    return ('<A2A returnCode="%s" cache="yes" key="%s">' % (code, key) + doc + '</A2A>').encode('utf-8')


async def handle(reader, writer):
    with open(os.path.join(FOLDER, 'mode.txt')) as f:
        mode = f.read().strip()
    request = b''
    while b'</A2A>' not in request:
        chunk = await reader.read(4096)
        if not chunk:
            break
        request += chunk
    with open(os.path.join(FOLDER, 'request.bin'), 'wb') as f:
        f.write(request)
    key = ''
    marker = b' key="'
    if marker in request:
        key = request.split(marker, 1)[1].split(b'"', 1)[0].decode('latin-1')
    try:
        if mode in ('ok', 'bytewise'):
            answer = envelope('0000', key, document('0000'))
            if mode == 'ok':
                writer.write(answer)
                await writer.drain()
            else:
                for i in range(len(answer)):
                    writer.write(answer[i:i + 1])
                    await writer.drain()
                    await asyncio.sleep(0.001)
        elif mode == 'silent':
            await reader.read()   # until the client closes
        elif mode == 'noseparator':
            writer.write(b'<A2A returnCode=0000 cache=yes')
            await writer.drain()
            await reader.read()
        elif mode == 'close':
            pass
        elif mode in ('code0105', 'code0201'):
            writer.write(envelope(mode[4:], key, document('0000')))
            await writer.drain()
        elif mode == 'nostatus':
            writer.write(envelope('0000', key, document('0100', '')))
            await writer.drain()
        elif mode == 'notxml':
            writer.write(envelope('0000', key, '<Response><MQ_Response status="0000"><Donnees>'))
            await writer.drain()
        elif mode == 'banner':
            writer.write(b'SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n')
            await writer.drain()
            await reader.read()
        elif mode == 'http':
            writer.write(b'HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: 11\r\n'
                         b'Connection: close\r\n\r\nBad Request')
            await writer.drain()
        elif mode == 'trickle':
            writer.write(b'<A2A returnCode="0000" ')
            await writer.drain()
            while True:
                await asyncio.sleep(0.05)
                writer.write(b' ')
                await writer.drain()
        elif mode in ('hugehead', 'hugebody'):
            if mode == 'hugebody':
                writer.write(b'<A2A returnCode="0000" cache="yes" key="%s">' % key.encode('latin-1'))
            chunk = b'x' * 65536
            while True:
                writer.write(chunk)
                await writer.drain()
    except (ConnectionError, OSError):
        pass
    writer.close()


async def main():
    server = await asyncio.start_server(handle, '127.0.0.1', 0)
    print('PORT %d' % server.sockets[0].getsockname()[1], flush=True)
    loop = asyncio.get_running_loop()
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


asyncio.run(main())
