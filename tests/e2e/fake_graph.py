#!/usr/bin/env python3
"""A stand-in for the sharing service on 127.0.0.1, over TLS with a certificate the test made.

    fake_graph.py CERTFILE KEYFILE LOGFILE [MODEFILE]

Serves the sign-in dialog (/dialog/oauth/: redirects at once to the redirect_uri it is given, with a short-lived
token in the fragment, as a signed-in user who has granted the permission sees it), the login-success page, the
token exchange (/oauth/access_token) and the posts (/me/feed, /me/photos). Every request is written to LOGFILE as
one JSON line (method, path, query, body in base64). MODEFILE, read at each post, holds "ok" (the default) or
"refuse": a refused post answers 400 with an error, as the service does for an expired token. Prints "PORT n"
once it listens.
"""
import base64
import http.server
import json
import os
import ssl
import sys
import threading
import urllib.parse

CERT, KEY, LOG = sys.argv[1], sys.argv[2], sys.argv[3]
MODE = sys.argv[4] if len(sys.argv) > 4 else ""
LOG_LOCK = threading.Lock()


def mode():
    try:
        with open(MODE) as f:
            return f.read().strip() or "ok"
    except OSError:
        return "ok"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def record(self, body=b""):
        url = urllib.parse.urlsplit(self.path)
        entry = {"method": self.command, "path": url.path, "query": url.query,
                 "body": base64.b64encode(body).decode(), "type": self.headers.get("Content-Type", "")}
        # One write a line, under a lock: the test reads the file while requests arrive.
        with LOG_LOCK, open(LOG, "a") as f:
            f.write(json.dumps(entry) + "\n")
        return url, urllib.parse.parse_qs(url.query)

    def reply(self, status, body, kind="application/json", extra=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url, query = self.record()
        if url.path == "/dialog/oauth/":
            # The redirect address stands whole in the query, not encoded: it is everything after redirect_uri=.
            target = url.query.split("redirect_uri=", 1)[1].split("&response_type=", 1)[0]
            self.reply(302, "", "text/html", [("Location", target + "#access_token=SHORT1&expires_in=5183")])
        elif url.path == "/connect/login_success.html":
            self.reply(200, "<html><body>Success</body></html>", "text/html")
        elif url.path == "/oauth/access_token":
            token = query.get("fb_exchange_token", [""])[0]
            self.reply(200, json.dumps({"access_token": "LONG" + token, "token_type": "bearer"}))
        else:
            self.reply(404, "not found", "text/plain")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        url, _ = self.record(self.rfile.read(length))
        if url.path not in ("/me/feed", "/me/photos"):
            self.reply(404, "not found", "text/plain")
        elif mode() == "refuse":
            self.reply(400, json.dumps({"error": {"message": "Error validating access token", "code": 190}}))
        else:
            self.reply(200, json.dumps({"id": "1_2"}))


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT", server.server_address[1], flush=True)
server.serve_forever()
