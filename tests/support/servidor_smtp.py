"""A small SMTP server on loopback for the mail tests.

Started by the tests with /usr/bin/python3. It binds a free port on
127.0.0.1, prints "PORT <n>" on its first output line and serves until it
is killed. Every accepted message leaves in the output folder:
  NNNN.eml   the message as received (dot-unstuffed);
  NNNN.json  the envelope (sender, recipients, TLS, login user, the peer's
             address, which tells connections apart) and the message as
             Python's e-mail parser reads it (decoded subject, parts,
             attachment names and SHA-256 of their bytes).

Options:
  --out DIR              output folder (required)
  --tls none|starttls|implicit
  --cert FILE --key FILE certificate and key for TLS
  --auth USER            require AUTH as USER; the password is read from the
                         environment value KV_TEST_SMTP_PASSWORD
  --mechanism NAME       offer only this AUTH mechanism (LOGIN or PLAIN)
  --reject REGEX         recipients matching REGEX get "550 5.1.1"
  --late REGEX           a message to a recipient matching REGEX is kept, but
                         its "250" comes only after --late-seconds (default 5)
  --drop-at VERB         the connection is cut, unanswered, when the client
                         sends VERB (RCPT: right after MAIL was taken; DATA)
"""
import argparse
import asyncio
import base64
import email
import email.policy
import hashlib
import json
import os
import re
import socket
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def parse_message(raw):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    parts = []
    for part in msg.walk():
        info = {
            "content_type": part.get_content_type(),
            "disposition": part.get_content_disposition(),
            "filename": part.get_filename(),
            "charset": part.get_content_charset(),
        }
        if not part.is_multipart():
            payload = part.get_payload(decode=True) or b""
            info["size"] = len(payload)
            info["sha256"] = hashlib.sha256(payload).hexdigest()
            if part.get_content_maintype() == "text" and info["disposition"] != "attachment":
                info["text"] = payload.decode(info["charset"] or "utf-8", "replace")
        parts.append(info)
    return {
        "subject": str(msg["Subject"] or ""),
        "from": str(msg["From"] or ""),
        "reply_to": str(msg["Reply-To"] or ""),
        "to": str(msg["To"] or ""),
        "date": str(msg["Date"] or ""),
        "message_id": str(msg["Message-ID"] or ""),
        "mime_version": str(msg["MIME-Version"] or ""),
        "defects": [type(d).__name__ for p in msg.walk() for d in p.defects],
        "parts": parts,
    }


class Handler:
    def __init__(self, out, reject, late=None, late_seconds=5.0, drop_at=None):
        self.out = out
        self.drop_at = (drop_at or "").upper()
        self.reject = re.compile(reject) if reject else None
        self.late = re.compile(late) if late else None
        self.late_seconds = late_seconds
        self.count = 0

    def cut(self, server, verb):
        if self.drop_at != verb:
            return False
        server.transport.abort()  # nothing more goes out, not even the reply
        return True

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.cut(server, "RCPT"):
            return "250 OK"
        if self.reject and self.reject.search(address):
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.cut(server, "DATA"):
            return "250 OK"
        self.count += 1
        name = os.path.join(self.out, "%04d" % self.count)
        raw = envelope.original_content
        with open(name + ".eml", "wb") as f:
            f.write(raw)
        ssl_object = server.transport.get_extra_info("ssl_object") if server.transport else None
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": bool(ssl_object is not None or session.ssl),
            "login": session.auth_data.login.decode() if session.authenticated and session.auth_data else "",
            "peer": "%s:%s" % tuple(session.peer[:2]),
            "message": parse_message(raw),
        }
        with open(name + ".json.part", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False, indent=1)
        os.replace(name + ".json.part", name + ".json")
        if self.late and any(self.late.search(a) for a in envelope.rcpt_tos):
            await asyncio.sleep(self.late_seconds)
        return "250 2.0.0 Message accepted for delivery"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--tls", default="none", choices=["none", "starttls", "implicit"])
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--auth")
    ap.add_argument("--reject")
    ap.add_argument("--mechanism")
    ap.add_argument("--late")
    ap.add_argument("--late-seconds", type=float, default=5.0)
    ap.add_argument("--drop-at")
    args = ap.parse_args()

    context = None
    if args.tls != "none":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)

    password = os.environ.get("KV_TEST_SMTP_PASSWORD", "").encode()
    user = (args.auth or "").encode()

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == user and auth_data.password == password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    handler = Handler(args.out, args.reject, args.late, args.late_seconds, args.drop_at)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        kwargs = dict(hostname="kv-test.local", loop=loop)
        if args.tls == "starttls":
            kwargs["tls_context"] = context
        if args.auth:
            kwargs.update(authenticator=authenticator, auth_required=True,
                          auth_require_tls=args.tls == "starttls")
            if args.mechanism:
                kwargs["auth_exclude_mechanism"] = [
                    m for m in ("LOGIN", "PLAIN") if m != args.mechanism.upper()]
        return SMTP(handler, **kwargs)

    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    server = loop.run_until_complete(loop.create_server(
        factory, sock=sock, ssl=context if args.tls == "implicit" else None))
    print("PORT %d" % sock.getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(main())
