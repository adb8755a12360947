#!/usr/bin/python3
"""A small SMTP server for the mail tests, on 127.0.0.1.

Modes: "starttls" offers STARTTLS and AUTH only after it, "implicit" speaks TLS from the
first byte, "plain" offers AUTH without any TLS (a server a client must refuse), "reset"
greets, reads the client's first command and resets the connection (TCP RST). Every
message goes to <out>/msg-N.eml with its envelope in msg-N.json; every AUTH attempt and
the commands seen are appended to <out>/log.txt. Addresses given with --refuse are
refused as recipients with 550, as a server refuses an unknown mailbox. A wrong login is
answered with 535. A message whose text holds REFUSE_AFTER_DATA is refused after its text
with 554, as a spam filter refuses it. Prints "READY <port>" once listening.
"""
import argparse
import json
import os
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

REFUSE_AFTER_DATA = b"Bitte nach dem Text ablehnen"


def serve_resetting(log):
    """Greets like a server, then drops every connection with a TCP reset."""
    import struct
    import threading

    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)

    def serve():
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            try:
                conn.sendall(b"220 localhost ESMTP\r\n")
                data = b""
                while b"\r\n" not in data:
                    chunk = conn.recv(1024)
                    if not chunk:
                        break
                    data += chunk
                log("RESET after %r" % data.split(b"\r\n")[0].decode("latin-1"))
                # Linger 0: close sends RST instead of FIN.
                conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            finally:
                conn.close()

    threading.Thread(target=serve, daemon=True).start()
    print("READY %d" % listener.getsockname()[1], flush=True)
    sys.stdin.read()
    listener.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mode", choices=["starttls", "implicit", "plain", "reset"], required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user", default="anna")
    ap.add_argument("--password", default="geheim")
    ap.add_argument("--out", required=True)
    ap.add_argument("--refuse", default="", help="comma-separated recipient addresses answered with 550")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    log_path = os.path.join(a.out, "log.txt")

    def log(line):
        with open(log_path, "a") as f:
            f.write(line + "\n")

    refused = {r.strip().lower() for r in a.refuse.split(",") if r.strip()}

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address.lower() in refused:
                log("RCPT %s refused" % address)
                return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
            log("RCPT %s ok" % address)
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_EHLO(self, server, session, envelope, hostname, responses):
            log("EHLO tls=%s" % bool(session.ssl))
            session.host_name = hostname
            return responses

        async def handle_DATA(self, server, session, envelope):
            if REFUSE_AFTER_DATA in envelope.original_content:
                log("DATA refused")
                return "554 5.7.1 Message rejected as spam"
            n = len([f for f in os.listdir(a.out) if f.endswith(".eml")])
            with open(os.path.join(a.out, "msg-%d.eml" % n), "wb") as f:
                f.write(envelope.original_content)
            with open(os.path.join(a.out, "msg-%d.json" % n), "w") as f:
                json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                           "auth": bool(session.authenticated)}, f)
            log("DATA %d bytes" % len(envelope.original_content))
            return "250 OK"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == a.user.encode()
              and auth_data.password == a.password.encode())
        log("AUTH %s %s" % (mechanism, "ok" if ok else "refused"))
        return AuthResult(success=ok, handled=False)

    if a.mode == "reset":
        serve_resetting(log)
        return

    ctx = None
    if a.mode != "plain":
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.cert, a.key)

    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()

    kwargs = dict(authenticator=authenticator, auth_required=True, decode_data=False,
                  data_size_limit=200 * 1024 * 1024)
    if a.mode == "starttls":
        kwargs.update(tls_context=ctx, require_starttls=True, auth_require_tls=True)
        controller = Controller(Handler(), hostname="127.0.0.1", port=port, server_kwargs=kwargs)
    elif a.mode == "implicit":
        kwargs.update(auth_require_tls=False)
        controller = Controller(Handler(), hostname="127.0.0.1", port=port, ssl_context=ctx,
                                server_hostname="localhost", server_kwargs=kwargs)
    else:
        kwargs.update(auth_require_tls=False)
        controller = Controller(Handler(), hostname="127.0.0.1", port=port, server_kwargs=kwargs)
    controller.start()
    print("READY %d" % port, flush=True)
    try:
        # Ends when the test closes our stdin or kills us by PID.
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
