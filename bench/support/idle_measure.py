#!/usr/bin/env python3
"""Measures idle processes side by side for the idle benchmark.
  idle_measure.py SECONDS NAME=PID...   settles 15 s, then watches every process for
                                        SECONDS and prints one line each
  idle_measure.py --median FILE...      the median of earlier outputs, per name
CPU: the processor time of all the process's threads, also of threads that start or end
meanwhile; wake-ups: its context switches (voluntary and involuntary), counted by
`perf stat` (task-clock, context-switches). Without a working perf: run times from
/proc/PID/task/*/schedstat while the same threads live throughout, else utime+stime of
/proc/PID/stat, and the context switches of the threads alive at both ends."""
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

SETTLE = 15


def sample(pid):
    tasks = {}
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            run_ns = int(open(f"{task}/schedstat").read().split()[0])
            status = open(f"{task}/status").read()
        except OSError:
            continue
        switches = sum(int(m) for m in re.findall(r"^(?:non)?voluntary_ctxt_switches:\s+(\d+)", status, re.M))
        tasks[os.path.basename(task)] = (run_ns, switches)
    stat = open(f"/proc/{pid}/stat").read()
    fields = stat[stat.rindex(")") + 2:].split()
    ticks = int(fields[11]) + int(fields[12])
    return tasks, ticks / os.sysconf("SC_CLK_TCK")


def rss_mb(pid):
    m = re.search(r"^VmRSS:\s+(\d+) kB", open(f"/proc/{pid}/status").read(), re.M)
    return int(m.group(1)) / 1024


def perf_measure(seconds, named):
    """Counts with perf stat, all processes at once; None when perf does not count."""
    if not shutil.which("perf"):
        return None
    runs = [(name, pid, subprocess.Popen(
        ["perf", "stat", "-x,", "-e", "task-clock,context-switches", "-p", pid, "--", "sleep", str(seconds)],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)) for name, pid in named]
    results = []
    for name, pid, run in runs:
        _, err = run.communicate()
        values = {}
        for line in err.splitlines():
            fields = line.split(",")
            if len(fields) > 2:
                try:
                    values[fields[2]] = float(fields[0])
                except ValueError:
                    return None
        if "task-clock" not in values or "context-switches" not in values:
            return None
        cpu_pct = values["task-clock"] / 1e3 / seconds * 100  # task-clock is in ms
        results.append((name, pid, cpu_pct, values["context-switches"] / seconds))
    for name, pid, cpu_pct, wakes in results:
        print(f"{name:20s} cpu_pct={cpu_pct:.3f} wakeups_per_s={wakes:.2f} rss_mb={rss_mb(pid):.1f} (perf)", flush=True)
    return True


def measure(seconds, named):
    time.sleep(SETTLE)
    if perf_measure(seconds, named):
        return
    before = {name: sample(pid) for name, pid in named}
    start = time.monotonic()
    time.sleep(seconds)
    after = {name: sample(pid) for name, pid in named}
    elapsed = time.monotonic() - start
    for name, pid in named:
        (t0, s0), (t1, s1) = before[name], after[name]
        same = t0.keys() == t1.keys()
        if same:
            cpu = sum(t1[k][0] - t0[k][0] for k in t1) / 1e9
        else:
            cpu = s1 - s0
        common = t0.keys() & t1.keys()
        wakes = sum(t1[k][1] - t0[k][1] for k in common) + sum(t1[k][1] for k in t1.keys() - t0.keys())
        note = "" if same else "  (threads came or went: CPU from clock ticks)"
        print(f"{name:20s} cpu_pct={cpu / elapsed * 100:.3f} wakeups_per_s={wakes / elapsed:.2f} "
              f"rss_mb={rss_mb(pid):.1f} threads={len(t1)}{note}", flush=True)


def median(files):
    rows = {}
    for f in files:
        for line in open(f):
            name, _, rest = line.partition(" cpu_pct=")
            if not rest:
                continue
            values = dict(kv.split("=") for kv in ("cpu_pct=" + rest).split() if "=" in kv)
            rows.setdefault(name.strip(), []).append(values)
    for name, runs in rows.items():
        m = {k: statistics.median(float(r[k]) for r in runs) for k in ("cpu_pct", "wakeups_per_s", "rss_mb")}
        print(f"{name:20s} cpu_pct={m['cpu_pct']:.3f} wakeups_per_s={m['wakeups_per_s']:.2f} rss_mb={m['rss_mb']:.1f}")


if __name__ == "__main__":
    if sys.argv[1] == "--median":
        median(sys.argv[2:])
    else:
        measure(float(sys.argv[1]), [tuple(a.rsplit("=", 1)) for a in sys.argv[2:]])
