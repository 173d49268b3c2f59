#!/usr/bin/env python3
"""A minimal iPad: connects over TCP, sends a hello with a pairing code and prints the
types of the messages it gets back (newline-delimited JSON), one per line. With "hold"
among the wanted types it stays connected once it has the others, until it is killed or
the program closes the connection."""
import json
import select
import socket
import sys

host, port, code, name = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
wanted = set(sys.argv[5:]) or {"paired", "deck"}
hold = "hold" in wanted
wanted.discard("hold")
with socket.create_connection((host, port), timeout=10) as s:
    hello = {"type": "hello", "deviceId": "cli-test-" + name.replace(" ", "-").lower(), "name": name, "code": code}
    s.sendall((json.dumps(hello) + "\n").encode())
    buf = b""
    seen = set()
    while hold or not wanted <= seen:
        if hold and not select.select([s], [], [], 2)[0]:
            # An iPad that stays pings, or the program takes it for gone.
            s.sendall(b'{"type": "ping"}\n')
            continue
        chunk = s.recv(65536)
        if not chunk:
            break
        buf += chunk
        while b"\n" in buf:
            line, buf = buf.split(b"\n", 1)
            kind = json.loads(line).get("type")
            if kind not in seen:
                print(kind, flush=True)
            seen.add(kind)
sys.exit(0 if wanted <= seen else 1)
