#!/usr/bin/python3
"""A fast SMTP sink for the mail benchmark, on 127.0.0.1.

It speaks what the program needs (EHLO, STARTTLS, AUTH PLAIN or LOGIN, MAIL, RCPT, DATA,
QUIT) and takes the message in large reads into one buffer, keeping nothing but its size. The
tests' aiosmtpd server reads the message line by line through asyncio, which for a 50 MB
attachment costs the server seconds of its own; with this sink the benchmark shows what
the program itself takes. Same arguments as smtp_server.py (mode "starttls" only);
prints "READY <port>"; every message appends "DATA <n> bytes" to <out>/log.txt.
"""
import argparse
import base64
import os
import socket
import ssl
import threading

TERMINATOR = b"\r\n.\r\n"


class Session:
    def __init__(self, conn, ctx, args, log):
        self.sock = conn
        self.ctx = ctx
        self.args = args
        self.log = log
        self.buf = b""
        self.tls = False
        self.authenticated = False
        self.block = bytearray(1 << 18)
        self.view = memoryview(self.block)

    def send(self, *lines):
        self.sock.sendall(b"".join(line.encode() + b"\r\n" for line in lines))

    def recv(self):
        # Into one buffer kept for the session: a fresh megabyte for every TLS record
        # (16 kB at most) costs the kernel more than the whole transfer.
        n = self.sock.recv_into(self.block)
        if not n:
            raise EOFError
        return bytes(self.view[:n])

    def readline(self):
        while b"\r\n" not in self.buf:
            self.buf += self.recv()
        line, self.buf = self.buf.split(b"\r\n", 1)
        return line

    def check(self, user, password):
        return user == self.args.user.encode() and password == self.args.password.encode()

    def auth(self, words):
        mechanism = words[1].upper() if len(words) > 1 else b""
        initial = words[2] if len(words) > 2 else None
        if mechanism == b"PLAIN":
            if initial is None:
                self.send("334 ")
                initial = self.readline()
            parts = base64.b64decode(initial).split(b"\0")
            ok = len(parts) == 3 and self.check(parts[1], parts[2])
        elif mechanism == b"LOGIN":
            if initial is None:
                self.send("334 VXNlcm5hbWU6")
                initial = self.readline()
            self.send("334 UGFzc3dvcmQ6")
            ok = self.check(base64.b64decode(initial), base64.b64decode(self.readline()))
        else:
            self.send("504 Unrecognized authentication type")
            return
        self.authenticated = ok
        self.send("235 Authentication successful" if ok else "535 Authentication credentials invalid")

    def data(self):
        # Only the last bytes of what came before are needed to find the end of the message.
        window = b"\r\n"
        pending = self.buf
        self.buf = b""
        size = 0
        while True:
            if not pending:
                pending = self.recv()
            joined = window + pending
            end = joined.find(TERMINATOR)
            if end >= 0:
                size += max(0, end + 2 - len(window))
                self.buf = joined[end + len(TERMINATOR):]
                break
            size += len(pending)
            window = joined[-4:]
            pending = b""
        self.log("DATA %d bytes" % size)
        self.send("250 OK")

    def run(self):
        self.send("220 localhost ESMTP sink")
        while True:
            line = self.readline()
            words = line.split()
            command = words[0].upper() if words else b""
            if command in (b"EHLO", b"HELO"):
                if self.tls:
                    self.send("250-localhost", "250-SIZE 209715200", "250-8BITMIME", "250 AUTH PLAIN LOGIN")
                else:
                    self.send("250-localhost", "250-SIZE 209715200", "250 STARTTLS")
            elif command == b"STARTTLS" and not self.tls:
                self.send("220 Ready to start TLS")
                self.sock = self.ctx.wrap_socket(self.sock, server_side=True)
                self.tls = True
                self.buf = b""
            elif command == b"AUTH" and self.tls:
                self.auth(words)
            elif command in (b"MAIL", b"RCPT") and self.authenticated:
                self.send("250 OK")
            elif command == b"DATA" and self.authenticated:
                self.send("354 End data with <CR><LF>.<CR><LF>")
                self.data()
            elif command == b"RSET" or command == b"NOOP":
                self.send("250 OK")
            elif command == b"QUIT":
                self.send("221 Bye")
                return
            else:
                self.send("530 Authentication required" if self.tls else "530 Must issue a STARTTLS command first")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mode", choices=["starttls"], required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--user", default="anna")
    ap.add_argument("--password", default="geheim")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    log_path = os.path.join(a.out, "log.txt")
    lock = threading.Lock()

    def log(line):
        with lock, open(log_path, "a") as f:
            f.write(line + "\n")

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.key)
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    print("READY %d" % listener.getsockname()[1], flush=True)

    def serve(conn):
        try:
            Session(conn, ctx, a, log).run()
        except (EOFError, OSError, ssl.SSLError, ValueError):
            pass
        finally:
            conn.close()

    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
