#!/usr/bin/env python3
"""An idle iPad for the idle benchmark: pairs with the code given, prints "paired", then
stays connected, reading whatever comes and sending a "ping" every 5 seconds as an iPad
does. Prints "gone" if the program closes the connection. With --leave it goes once
paired, as an iPad that was put away."""
import json
import select
import socket
import sys
import time

host, port, code = sys.argv[1], int(sys.argv[2]), sys.argv[3]
leave = "--leave" in sys.argv[4:]
with socket.create_connection((host, port), timeout=10) as s:
    hello = {"type": "hello", "deviceId": "bench-idle-ipad", "name": "Bench iPad", "code": code}
    s.sendall((json.dumps(hello) + "\n").encode())
    buf = b""
    paired = False
    next_ping = time.monotonic() + 5
    while True:
        wait = max(0.0, next_ping - time.monotonic())
        if select.select([s], [], [], wait)[0]:
            chunk = s.recv(1 << 16)
            if not chunk:
                print("gone", flush=True)
                sys.exit(1)
            buf += chunk
            while not paired and b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                if json.loads(line).get("type") == "paired":
                    paired = True
                    print("paired", flush=True)
                    if leave:
                        sys.exit(0)
            if paired:
                buf = b""
        if time.monotonic() >= next_ping:
            s.sendall(b'{"type":"ping"}\n')
            next_ping += 5
