#!/usr/bin/python3
"""A small SMTP server on 127.0.0.1 for tests of the program's mail sending (aiosmtpd).

Prints "PORT <n>" once it listens, then records every message it accepts as one JSON line in --record:
mail_from, rcpt_tos, data (base64 of the DATA bytes), tls (whether the session was encrypted), auth (the
mechanism the client logged in with, or null) and login (the user name). Runs until killed.
"""
import argparse
import asyncio
import base64
import json
import socket
import ssl
from email import message_from_bytes, policy

from aiosmtpd.smtp import SMTP, AuthResult


def parse(data):
    """The message as Python's own MIME reader sees it: decoded headers and each part's decoded bytes."""
    m = message_from_bytes(data, policy=policy.default)
    parts = []
    for part in (m.iter_parts() if m.is_multipart() else [m]):
        parts.append({
            "type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "disposition": part.get_content_disposition(),
            "filename": part.get_filename(),
            "description": str(part.get("Content-Description", "")),
            "payload": base64.b64encode(part.get_payload(decode=True) or b"").decode(),
        })
    headers = {k: str(m.get(k, "")) for k in ("From", "To", "Subject", "Reply-To", "Return-Path", "Message-ID",
                                             "X-mailer", "Date", "MIME-Version")}
    headers["Bcc"] = str(m.get("Bcc", ""))
    return {"headers": headers, "type": m.get_content_type(), "parts": parts, "defects": len(m.defects)}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--record", required=True)
    p.add_argument("--mode", choices=["plain", "starttls", "tls"], default="plain")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    p.add_argument("--mechanisms", default="PLAIN,LOGIN", help="the AUTH mechanisms offered")
    p.add_argument("--refuse", action="append", default=[], help="a recipient refused with 550")
    args = p.parse_args()

    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address in args.refuse:
                return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            data = envelope.original_content or envelope.content
            record = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "data": base64.b64encode(data).decode(),
                "parsed": parse(data),
                "tls": session.ssl is not None or args.mode == "tls",
                "auth": getattr(session, "mechanism", None),
                "login": getattr(session, "login", None),
            }
            with open(args.record, "a") as f:
                f.write(json.dumps(record) + "\n")
            return "250 Message accepted for delivery"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = bool(args.user) and auth_data.login == args.user.encode() and auth_data.password == args.password.encode()
        if ok:
            session.mechanism = mechanism
            session.login = args.user
        return AuthResult(success=ok, handled=False)

    offered = [m.strip().upper() for m in args.mechanisms.split(",") if m.strip()]
    excluded = [m for m in ("PLAIN", "LOGIN") if m not in offered]

    def factory():
        kwargs = dict(decode_data=False, data_size_limit=None)
        if args.user:
            kwargs.update(authenticator=authenticator, auth_require_tls=False, auth_exclude_mechanism=excluded)
        if args.mode == "starttls":
            kwargs.update(tls_context=context)
        return SMTP(Handler(), hostname="brimora-test", **kwargs)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)
    server = loop.run_until_complete(
        loop.create_server(factory, sock=sock, ssl=context if args.mode == "tls" else None))
    print("PORT %d" % sock.getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
