#!/usr/bin/env python3
"""A small data service for the tests: daily prices as CSV at /eod/<ticker>.csv.

  data_server.py [--cert FILE --certkey FILE] [--log FILE] [--rows N]

The key the requests must carry comes in the environment variable DATA_SERVER_SECRET (on the
command line it would be found by the check below).

Prints "PORT <n>" once it listens on 127.0.0.1 (an ephemeral port), then serves until it is
ended. Query: from=YYYY-MM-DD, to=YYYY-MM-DD, key=... The answer depends on the ticker:

  NOPE   404                    FLAKY  500 twice, then the prices
  BUSY   429 with Retry-After: 1 once, then the prices
  LATER  429 with Retry-After: 3600
  HTML   an HTML page (200)     JSON   a JSON error text (200)
  SLOW   waits 5 s before it answers anything
  WAIT*  the prices after 0.3 s
  STALE  a CSV whose only row is the weekday a week or more before "from"
  EMPTY  a CSV header without rows     PLAIN  a text that is not CSV (200)
  others the weekdays from "from" to "to" (or the last --rows of them)

A key other than that gets 401. Each request appends one line to --log:
"<TICKER> <status> from=<from> to=<to> leak=<0|1> inflight=<n>", where leak=1 says that the
secret was found in the command line of a process on this machine while the request was
served, and n counts the requests being served at once when it came (itself included).
"""
import argparse
import datetime
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

ARGS = None
COUNTS = {}
LOCK = threading.Lock()
INFLIGHT = [0]


def secret_in_command_lines(secret):
    if not secret:
        return False
    needle = secret.encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if needle in f.read():
                    return True
        except OSError:
            pass
    return False


def prices(ticker, first, last, rows):
    days = []
    d = first
    while d <= last:
        if d.weekday() < 5:
            days.append(d)
        d += datetime.timedelta(days=1)
    if rows:
        days = days[-rows:]
    base = 10 + sum(map(ord, ticker)) % 90
    lines = ["Date,Open,High,Low,Close,Volume"]
    for i, day in enumerate(days):
        close = base + (i % 7) * 0.25
        lines.append(f"{day.isoformat()},{close:.2f},{close + 1:.2f},{close - 1:.2f},{close:.2f},{100000 + i * 100}")
    return "\n".join(lines) + "\n"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        super().setup()
        # Headers and body go out in two writes: without this each answer would wait for
        # the client's delayed acknowledgement of the first.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="text/csv", headers=()):
        # Sent once the request is in the log, so a client that has its answer finds it there.
        self.pending = (status, body, content_type, headers)

    def send(self, status, body, content_type, headers):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urlparse(self.path)
        query = parse_qs(url.query)
        name = url.path.rsplit("/", 1)[-1]
        ticker = name.split(".", 1)[0].upper()
        first = query.get("from", [""])[0]
        last = query.get("to", [""])[0]
        with LOCK:
            COUNTS[ticker] = COUNTS.get(ticker, 0) + 1
            count = COUNTS[ticker]
            INFLIGHT[0] += 1
            inflight = INFLIGHT[0]
        self.pending = None
        # Counted out before the answer goes, so the client's next request cannot find
        # this one still counted.
        try:
            self.serve(ticker, count, query, first, last, inflight)
        finally:
            with LOCK:
                INFLIGHT[0] -= 1
        if self.pending:
            self.send(*self.pending)

    def serve(self, ticker, count, query, first, last, inflight):
        leak = secret_in_command_lines(ARGS.secret)
        status = 200
        if ARGS.secret and query.get("key", [""])[0] != ARGS.secret:
            status = 401
            self.answer(status, "bad key\n", "text/plain")
        elif ticker == "NOPE":
            status = 404
            self.answer(status, "<html><body>Not found</body></html>", "text/html")
        elif ticker == "FLAKY" and count <= 2:
            status = 500
            self.answer(status, "try later\n", "text/plain")
        elif ticker == "BUSY" and count == 1:
            status = 429
            self.answer(status, "slow down\n", "text/plain", [("Retry-After", "1")])
        elif ticker == "LATER":
            status = 429
            self.answer(status, "come back in an hour\n", "text/plain", [("Retry-After", "3600")])
        elif ticker == "HTML":
            self.answer(status, "<!DOCTYPE html><html><body>Sign in</body></html>", "text/html")
        elif ticker == "JSON":
            self.answer(status, '{"error": "unknown symbol"}', "application/json")
        elif ticker == "EMPTY":
            self.answer(status, "Date,Open,High,Low,Close,Volume\n")
        elif ticker == "PLAIN":
            self.answer(status, "Symbol not found\n", "text/plain")
        elif ticker == "SLOW":
            time.sleep(5)
            status = 0
        else:
            try:
                d0 = datetime.date.fromisoformat(first)
                d1 = datetime.date.fromisoformat(last)
            except ValueError:
                status = 400
                self.answer(status, "bad dates\n", "text/plain")
            else:
                if ticker.startswith("WAIT"):
                    time.sleep(0.3)
                if ticker == "STALE":
                    d0 -= datetime.timedelta(days=7)
                    while d0.weekday() >= 5:
                        d0 -= datetime.timedelta(days=1)
                    d1 = d0
                self.answer(status, prices(ticker, d0, d1, ARGS.rows))
        if ARGS.log:
            with LOCK, open(ARGS.log, "a") as f:
                f.write(f"{ticker} {status} from={first} to={last} leak={int(leak)} inflight={inflight}\n")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--certkey")
    parser.add_argument("--log")
    parser.add_argument("--rows", type=int, default=0)
    ARGS = parser.parse_args()
    ARGS.secret = os.environ.get("DATA_SERVER_SECRET", "")
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if ARGS.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(ARGS.cert, ARGS.certkey)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"PORT {server.server_address[1]}", flush=True)
    # Ends by itself after a while, so a test that dies leaves no server behind.
    threading.Timer(600, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
