# An SMTP sink for the e-mail tests on Debian's aiosmtpd: every message as msgN.json (envelope and
# the text as received) and every log-in attempt as a line of auth.log in the output folder.
# Arguments: port, output folder, certificate, key, "tls" (STARTTLS required, log-in required)
# or "plain" (no STARTTLS offered, log-in offered); optionally a gate port: a message is taken
# only once a connection on it opens the gate, and refused with 451 when none comes within 10 s.
import asyncio
import json
import os
import socket
import threading
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

port, out, cert, key, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
count = [0]
gate = threading.Event()
if len(sys.argv) > 6:
    gate_server = socket.create_server(('127.0.0.1', int(sys.argv[6])))

    def open_gate():
        gate_server.accept()[0].close()
        gate.set()

    threading.Thread(target=open_gate, daemon=True).start()
else:
    gate.set()


class Handler:
    async def handle_DATA(self, server, session, envelope):
        if not await asyncio.get_running_loop().run_in_executor(None, gate.wait, 10):
            return '451 4.3.0 The gate stayed shut'
        count[0] += 1
        path = os.path.join(out, 'msg%d.json' % count[0])
        with open(path + '.part', 'w') as f:
            json.dump({'from': envelope.mail_from, 'to': envelope.rcpt_tos,
                       'data': envelope.original_content.decode('utf-8')}, f)
        os.rename(path + '.part', path)
        return '250 OK'


def authenticate(server, session, envelope, mechanism, auth_data):
    with open(os.path.join(out, 'auth.log'), 'a') as f:
        f.write('%s\n' % mechanism)
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == b'user@example.com'
          and auth_data.password == b'secret')
    if ok:
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False, message='535 5.7.8 Authentication credentials invalid')


if mode == 'tls':
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    options = dict(tls_context=context, require_starttls=True, authenticator=authenticate,
                   auth_required=True, auth_require_tls=True)
else:
    options = dict(authenticator=authenticate, auth_require_tls=False)
controller = Controller(Handler(), hostname='127.0.0.1', port=port, **options)
controller.start()
print('ready', flush=True)
while True:
    time.sleep(1)
