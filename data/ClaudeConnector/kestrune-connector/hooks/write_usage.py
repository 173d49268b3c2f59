"""Claude Code hook of the Kestrune connector.

Reads the JSON that Claude Code hands the hook on standard input and, when it carries
the account's rate limits ("rate_limits" with "five_hour" and "seven_day" windows),
writes them to claude-usage.json in Kestrune's folder, next to deck.json:

    {"five_hour": {"used_percentage": 12.5, "resets_at": "2026-01-01T10:00:00Z"},
     "seven_day": {"used_percentage": 40, "resets_at": "2026-01-05T00:00:00Z"}}

It never stops Claude Code: every failure ends quietly with status 0.
"""
import datetime
import json
import os
import sys
import tempfile


def find(value, key):
    if isinstance(value, dict):
        if value.get(key) is not None:
            return value[key]
        for v in value.values():
            hit = find(v, key)
            if hit is not None:
                return hit
    elif isinstance(value, list):
        for v in value:
            hit = find(v, key)
            if hit is not None:
                return hit
    return None


def window(limits, name):
    w = limits.get(name)
    if not isinstance(w, dict):
        return None
    used = w.get("utilization", w.get("used_percentage"))
    if isinstance(used, bool) or not isinstance(used, (int, float)):
        return None
    out = {"used_percentage": used}
    reset = w.get("resets_at")
    if isinstance(reset, (int, float)) and not isinstance(reset, bool):
        when = datetime.datetime.fromtimestamp(reset, tz=datetime.timezone.utc)
        out["resets_at"] = when.strftime("%Y-%m-%dT%H:%M:%SZ")
    elif isinstance(reset, str):
        out["resets_at"] = reset
    return out


def kestrune_folder():
    base = os.environ.get("XDG_DATA_HOME", "")
    if not os.path.isabs(base):
        base = os.path.join(os.path.expanduser("~"), ".local", "share")
    folder = os.path.join(base, "Kestrune")
    legacy = os.path.join(base, "Orbelin")
    if not os.path.exists(folder) and os.path.isdir(legacy):
        return legacy
    return folder


def main():
    limits = find(json.load(sys.stdin), "rate_limits")
    if not isinstance(limits, dict):
        return
    usage = {}
    for name in ("five_hour", "seven_day"):
        w = window(limits, name)
        if w is not None:
            usage[name] = w
    if not usage:
        return
    folder = kestrune_folder()
    if not os.path.isdir(folder):
        return
    fd, tmp = tempfile.mkstemp(prefix=".claude-usage.", dir=folder)
    try:
        with os.fdopen(fd, "w") as f:
            json.dump(usage, f)
        os.replace(tmp, os.path.join(folder, "claude-usage.json"))
    except BaseException:
        os.unlink(tmp)
        raise


if __name__ == "__main__":
    try:
        main()
    except Exception:
        pass
    sys.exit(0)
