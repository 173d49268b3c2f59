"""HTTPS server on 127.0.0.1 for the HTTP client tests.

Usage: tls_test_server.py CERT KEY [FOLDER]. Prints its port on the first line of standard
output, then serves until it is stopped. Every request is answered by path:
  /ok              200 "hello"
  /fail            500 "broken"
  /redirect        302 to /ok on this server; /redirect-http the same over http
  /big?n=N         200 with N bytes and no declared length
  /declared?n=N    200 with N bytes and a Content-Length
  /endless         200, then bytes as fast as the client takes them, forever
  /slow            200, then one byte every 200 ms, forever
  /echo            200, the request's method, headers and body as JSON
  /gzip-broken     200 with a gzip Content-Encoding over bytes that are not gzip
  /files/NAME      200 with the bytes of the file NAME in FOLDER (404 without FOLDER,
                   or for a name with a slash or one that starts with a dot)
Other test servers take `Replies` and `serve` from here.
"""
import http.server
import json
import os
import ssl
import sys
import time
import urllib.parse


class Replies(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"  # bodies without a length end when the connection does

    def log_message(self, *args):
        pass

    def reply(self, status, body, headers=None, length=True):
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Handler(Replies):

    def handle_any(self):
        url = urllib.parse.urlparse(self.path)
        query = urllib.parse.parse_qs(url.query)
        n = int(query.get("n", ["0"])[0])
        port = self.server.server_address[1]
        try:
            if url.path == "/ok":
                self.reply(200, b"hello", {"X-Test": "yes"})
            elif url.path == "/fail":
                self.reply(500, b"broken")
            elif url.path == "/redirect":
                self.reply(302, b"", {"Location": f"https://127.0.0.1:{port}/ok"})
            elif url.path == "/redirect-http":
                self.reply(302, b"", {"Location": f"http://127.0.0.1:{port}/ok"})
            elif url.path == "/big":
                self.reply(200, b"b" * n, length=False)
            elif url.path == "/declared":
                self.reply(200, b"d" * n)
            elif url.path == "/endless":
                self.reply(200, b"", length=False)
                while True:
                    self.wfile.write(b"e" * 4096)
            elif url.path == "/slow":
                self.reply(200, b"", length=False)
                while True:
                    self.wfile.write(b"s")
                    self.wfile.flush()
                    time.sleep(0.2)
            elif url.path == "/gzip-broken":
                self.reply(200, b"\x1f\x8b\x08\x00not deflate at all", {"Content-Encoding": "gzip"})
            elif url.path == "/echo":
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length).decode() if length else ""
                headers = {k.lower(): v for k, v in self.headers.items()}
                self.reply(200, json.dumps({"method": self.command, "headers": headers, "body": body}).encode())
            elif url.path.startswith("/files/") and len(sys.argv) > 3:
                name = url.path[len("/files/"):]
                if not name or "/" in name or name.startswith("."):
                    self.reply(404, b"")
                else:
                    with open(os.path.join(sys.argv[3], name), "rb") as f:
                        self.reply(200, f.read())
            else:
                self.reply(404, b"")
        except FileNotFoundError:
            self.reply(404, b"")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    do_GET = do_POST = do_PUT = handle_any


def serve(handler, cert, key):
    """Serves HTTPS on a free port of 127.0.0.1, whose number is the first line printed."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    serve(Handler, sys.argv[1], sys.argv[2])
