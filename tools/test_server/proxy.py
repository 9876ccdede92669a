#!/usr/bin/python3
"""Small CONNECT proxy for tests.

Binds 127.0.0.1 on a free port and prints "PORT <n>" on standard output. Every CONNECT is tunnelled to
127.0.0.1 at the requested port, whatever host name it names, so a test can use a name that only the
proxy "resolves" (a download that succeeds through it cannot have gone around it) and no traffic ever
leaves the machine. Each request is recorded as one JSON line in --log: {"method", "target", "auth"}.

    --require-auth   answer every request with 407 and a Basic challenge, as a proxy that wants
                     credentials does (credentials are never accepted)

Any other method than CONNECT is answered with 405. The proxy ends with its parent.
"""
import argparse
import json
import os
import select
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "NimbaroTestProxy"
    sys_version = ""

    def log_message(self, *args):
        pass

    def record(self):
        entry = {"method": self.command, "target": self.path,
                 "auth": self.headers.get("Proxy-Authorization") is not None}
        with self.server.lock:
            with open(self.server.log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")

    def refuse(self, status, extra):
        body = b"refused by the test proxy"
        self.send_response(status)
        for k, v in extra.items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_CONNECT(self):
        self.record()
        if self.server.require_auth:
            self.refuse(407, {"Proxy-Authenticate": 'Basic realm="test proxy"'})
            return
        host, _, port = self.path.rpartition(":")
        try:
            upstream = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
        except (OSError, ValueError):
            self.refuse(502, {})
            return
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        self.tunnel(self.connection, upstream)
        self.close_connection = True

    def tunnel(self, client, upstream):
        sockets = [client, upstream]
        try:
            while True:
                readable, _, broken = select.select(sockets, [], sockets, 60)
                if broken or not readable:
                    return
                for s in readable:
                    data = s.recv(65536)
                    if not data:
                        return
                    (upstream if s is client else client).sendall(data)
        except OSError:
            return
        finally:
            upstream.close()

    def other(self):
        self.record()
        self.refuse(405, {})

    do_GET = do_POST = do_HEAD = do_PUT = other


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


def end_with_parent(server):
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    server.shutdown()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True, help="JSON-lines file of the recorded requests")
    parser.add_argument("--require-auth", action="store_true")
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.lock = threading.Lock()
    server.log_path = args.log
    server.require_auth = args.require_auth
    open(args.log, "a").close()
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=end_with_parent, args=(server,), daemon=True).start()
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
