#!/usr/bin/env python3
"""Times hot-key pastes of a running brimora into the window in front.

For each round and item: waits until brimora is quiet (no child process such as a LibreOffice conversion,
and no CPU time used for half a second), runs `brimora-cli paste DATA ID`, and takes the time until the
command returned (the item is on the clipboard) and until the paste target printed another Ctrl+V.
Prints one JSON line per item with the median and the slowest round; the first round is a warm-up.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def has_children(pid):
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/children") as f:
                if f.read().strip():
                    return True
        except FileNotFoundError:
            pass
    return False


def wait_quiet(pid, deadline_s=120):
    end = time.monotonic() + deadline_s
    last, since = cpu_ticks(pid), time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.1)
        now = cpu_ticks(pid)
        if now != last or has_children(pid):
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= 0.5:
            return
    raise SystemExit("brimora did not become quiet")


def pastes(path):
    with open(path) as f:
        return sum(1 for line in f if line.strip() == "keys: Ctrl+V")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--pid", type=int, required=True)
    p.add_argument("--cli", required=True)
    p.add_argument("--data", required=True)
    p.add_argument("--target", required=True)
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--item", action="append", required=True, help="NAME=ID")
    args = p.parse_args()
    items = [tuple(i.split("=", 1)) for i in args.item]
    results = {name: {"command_ms": [], "keys_ms": []} for name, _ in items}
    for round_ in range(args.rounds + 1):
        for name, item_id in items:
            wait_quiet(args.pid)
            before = pastes(args.target)
            t0 = time.monotonic()
            subprocess.run([args.cli, "paste", args.data, item_id], check=True, stdout=subprocess.DEVNULL)
            t1 = time.monotonic()
            end = t1 + 120
            while pastes(args.target) == before:
                if time.monotonic() > end:
                    raise SystemExit(f"no Ctrl+V reached the target for {name}")
                time.sleep(0.002)
            t2 = time.monotonic()
            if round_ == 0:
                continue  # warm-up: first conversion, first listing
            results[name]["command_ms"].append((t1 - t0) * 1000)
            results[name]["keys_ms"].append((t2 - t0) * 1000)
    for name, r in results.items():
        print(json.dumps({"item": name, "rounds": args.rounds,
                          "command_median_ms": round(statistics.median(r["command_ms"]), 1),
                          "command_max_ms": round(max(r["command_ms"]), 1),
                          "paste_median_ms": round(statistics.median(r["keys_ms"]), 1),
                          "paste_max_ms": round(max(r["keys_ms"]), 1)}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
