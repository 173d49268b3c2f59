"""HTTPS server on 127.0.0.1 standing in for the data sources' services.

Usage: data_sources_server.py CERT KEY MODE LOG. Prints its port on the first line of
standard output, then serves until it is stopped. Every request is appended to LOG as
one JSON line {"path", "query", "authorization"}.
  /v1/forecast        the forecast, shaped by MODE:
                        ok        a day of weather from the current hour on
                        500       status 500
                        redirect  302 to the same forecast on this server
                        oversize  200 with 1 MB and its length declared
                        endless   200, then bytes for as long as the client takes them
  /reverse            a place named "Munich"
  /api/oauth/usage    usage windows at 40 % and 10 %
  /api/today          the quote of the day
"""
import json
import os
import ssl
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform"))
from tls_test_server import Replies, serve  # noqa: E402

MODE = sys.argv[3]
LOG = sys.argv[4]


def forecast():
    now = int(time.time())
    hour = now - now % 3600
    hours = [hour + i * 3600 for i in range(-2, 10)]
    return {
        "current": {"time": now, "temperature_2m": 21.5, "apparent_temperature": 20.25,
                    "weather_code": 2, "uv_index": 4.8},
        "hourly": {"time": hours, "temperature_2m": [15.0 + i for i in range(len(hours))],
                   "precipitation_probability": [10 * (i % 4) for i in range(len(hours))]},
        "daily": {"time": [hour - hour % 86400, hour - hour % 86400 + 86400],
                  "temperature_2m_max": [24.0, 25.0], "temperature_2m_min": [12.5, 13.0],
                  "precipitation_probability_max": [35, 5]},
    }


class Handler(Replies):

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        with open(LOG, "a") as log:
            log.write(json.dumps({"path": url.path, "query": url.query,
                                  "authorization": self.headers.get("Authorization", "")}) + "\n")
        port = self.server.server_address[1]
        try:
            if url.path == "/v1/forecast":
                if MODE == "ok":
                    self.reply(200, json.dumps(forecast()).encode())
                elif MODE == "500":
                    self.reply(500, b"broken")
                elif MODE == "redirect":
                    self.reply(302, b"", {"Location": f"https://127.0.0.1:{port}{self.path}"})
                elif MODE == "oversize":
                    self.reply(200, b"{" + b" " * 1_000_000 + b"}")
                elif MODE == "endless":
                    self.reply(200, b"", length=False)
                    while True:
                        self.wfile.write(b" " * 4096)
            elif url.path == "/reverse":
                self.reply(200, json.dumps({"address": {"city": "Munich", "state": "Bavaria"}}).encode())
            elif url.path == "/api/oauth/usage":
                self.reply(200, json.dumps({"five_hour": {"utilization": 40},
                                            "seven_day": {"utilization": 10}}).encode())
            elif url.path == "/api/today":
                self.reply(200, json.dumps([{"q": "Well begun is half done.", "a": "Aristotle"}]).encode())
            else:
                self.reply(404, b"")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


if __name__ == "__main__":
    serve(Handler, sys.argv[1], sys.argv[2])
