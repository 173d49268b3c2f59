#!/usr/bin/env python3
"""An idle iPad for the idle benchmark: pairs with the code given, prints "paired", then
stays connected, reading whatever comes and sending a "ping" every 5 seconds as an iPad
does. Prints "gone" if the program closes the connection. With --leave it goes once
paired, as an iPad that was put away. With --token FILE the token it was given is kept
in FILE, and an iPad whose FILE already holds one says hello with it instead of the
code (give any code then), as a paired iPad coming back."""
import json
import select
import socket
import sys
import time

host, port, code = sys.argv[1], int(sys.argv[2]), sys.argv[3]
leave = "--leave" in sys.argv[4:]
token_file = sys.argv[sys.argv.index("--token") + 1] if "--token" in sys.argv[4:] else None
token = None
if token_file:
    try:
        token = open(token_file).read().strip() or None
    except OSError:
        pass
with socket.create_connection((host, port), timeout=10) as s:
    hello = {"type": "hello", "deviceId": "bench-idle-ipad", "name": "Bench iPad"}
    if token:
        hello["token"] = token
    else:
        hello["code"] = code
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
                message = json.loads(line)
                # A hello with a token is answered with the deck, without "paired".
                if message.get("type") == "paired" or (token and message.get("type") == "deck"):
                    if token_file and message.get("token"):
                        with open(token_file, "w") as f:
                            f.write(message["token"])
                    paired = True
                    print("paired", flush=True)
                    if leave:
                        sys.exit(0)
            if paired:
                buf = b""
        if time.monotonic() >= next_ping:
            s.sendall(b'{"type":"ping"}\n')
            next_ping += 5
