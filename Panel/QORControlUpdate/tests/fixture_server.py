#!/usr/bin/python3
"""The updater tests' web server on 127.0.0.1: serves the files of a folder
and answers a few paths the way broken servers do. Prints its port once it
listens; writes every request's path to the log file as it comes.

  /nolength/NAME   the file without a length (the connection's end ends it)
  /short/NAME      announces the file's length, sends half of it, hangs up
  /stall/NAME      announces the length, sends 10 bytes, then nothing
  /redirect/NAME   302 to /NAME
  anything else    the file, or 404
"""
import argparse
import http.server
import os
import socketserver
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(self.server.log, "a") as log:
            log.write(self.path + "\n")
        parts = self.path.lstrip("/").split("/", 1)
        mode, name = (parts[0], parts[1]) if len(parts) == 2 else ("", parts[0])
        path = os.path.join(self.server.root, name)
        if mode == "redirect":
            self.send_response(302)
            self.send_header("Location", "/" + name)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if not os.path.isfile(path):
            body = b"<html>not here</html>"
            self.send_response(404)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        size = os.path.getsize(path)
        self.send_response(200)
        if mode != "nolength":
            self.send_header("Content-Length", str(size))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        with open(path, "rb") as f:
            if mode == "short":
                self.wfile.write(f.read(size // 2))
                self.close_connection = True
                return
            if mode == "stall":
                self.wfile.write(f.read(10))
                self.wfile.flush()
                # Nothing more until the server stops.
                self.server.stopping.wait()
                return
            while True:
                block = f.read(1 << 20)
                if not block:
                    break
                self.wfile.write(block)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.root = args.root
    server.log = args.log
    server.stopping = threading.Event()
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    # Ends when the test closes our standard input (or kills us).
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.stopping.set()


if __name__ == "__main__":
    main()
