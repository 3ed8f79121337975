#!/usr/bin/env python3
"""Drives a running brimora with clipboard changes and measures what it stores.

Sets COUNT distinct texts of about 200 bytes on the clipboard with xclip, SPACING milliseconds apart, then
reports how many were stored, the latency from setting a text to its item reaching the item table file
(median and 99th percentile), brimora's CPU time per change and its memory.

The time an item reached the disk is taken from the growth of "ClipboardContainer.stm", watched with
inotify: the deciphered log tells at which file size each item's first record ended.
"""
import argparse
import ctypes
import json
import os
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

IN_MODIFY, IN_CLOSE_WRITE, IN_MOVED_TO, IN_CREATE = 0x2, 0x8, 0x80, 0x100
CLK_TCK = os.sysconf("SC_CLK_TCK")


class FileGrowth(threading.Thread):
    """Records (time, size) of the item table file each time inotify reports a write in its folder."""

    def __init__(self, folder, name):
        super().__init__(daemon=True)
        self.path = os.path.join(folder, name)
        self.samples = []
        self.shrank = False
        libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self.fd = libc.inotify_init1(os.O_NONBLOCK)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, folder.encode(),
                                                 IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0:
            raise OSError(ctypes.get_errno(), "inotify")
        self.running = True

    def sample(self):
        now = time.monotonic()
        try:
            size = os.stat(self.path).st_size
        except FileNotFoundError:
            return
        if not self.samples or size != self.samples[-1][1]:
            if self.samples and size < self.samples[-1][1]:
                self.shrank = True
            self.samples.append((now, size))

    def run(self):
        while self.running:
            ready, _, _ = select.select([self.fd], [], [], 0.2)
            if ready:
                try:
                    os.read(self.fd, 65536)
                except BlockingIOError:
                    pass
                self.sample()

    def last_change(self):
        return self.samples[-1][0] if self.samples else 0.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def memory_kb(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    return values


def first_record_ends(plain):
    """End offsets of the first put record of each ID in the deciphered item log, in file order."""
    if plain[:8] != b"BRMITEMS":
        raise ValueError("not an item log")
    pos = 8 + 2 + 2 + 4
    (count,) = struct.unpack_from("<H", plain, pos)
    pos += 2
    for _ in range(count):
        pos += 1 + plain[pos]
        pos += 1 + 2
    pos += 4
    ends, seen = [], set()
    while pos + 7 <= len(plain):
        op, length = plain[pos], struct.unpack_from("<I", plain, pos + 1)[0]
        payload = pos + 7
        end = payload + length + 4
        if end > len(plain):
            break
        if op == 1:
            (item_id,) = struct.unpack_from("<i", plain, payload)
            if item_id not in seen:
                seen.add(item_id)
                ends.append((item_id, end))
        pos = end
    return ends


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--data", required=True, help="the working folder of the running brimora")
    parser.add_argument("--cli", required=True)
    parser.add_argument("--spacing", type=float, required=True, help="milliseconds between changes")
    parser.add_argument("--count", type=int, default=1000)
    args = parser.parse_args()

    settings = os.path.join(args.data, "BrimoraSettings")
    growth = FileGrowth(settings, "ClipboardContainer.stm")
    growth.start()
    work = tempfile.mkdtemp(prefix="capture-bench.")
    files = []
    for k in range(args.count):
        path = os.path.join(work, f"t{k}")
        text = f"bench item {k:05d} " + ("lorem ipsum dolor sit amet " * 8)[: 200 - 17]
        with open(path, "w") as f:
            f.write(text)
        files.append(path)

    cpu_before = cpu_seconds(args.pid)
    set_at = []
    owners = []
    start = time.monotonic()
    for k, path in enumerate(files):
        due = start + k * args.spacing / 1000.0
        delay = due - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        set_at.append(time.monotonic())
        owners.append(subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i", path],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # Owners that lost the clipboard have ended; reap them so they do not pile up.
        owners = [p for p in owners if p.poll() is None]

    # Quiet for two seconds: everything queued has been handled.
    while time.monotonic() - max(growth.last_change(), set_at[-1]) < 2.0:
        time.sleep(0.1)
    cpu_used = cpu_seconds(args.pid) - cpu_before
    memory = memory_kb(args.pid)
    growth.running = False
    for p in owners:
        p.terminate()
        p.wait()

    items = json.loads(subprocess.run([args.cli, "dump", args.data], capture_output=True, check=True).stdout)
    seq_of_id = {}
    for item in items:
        content = item["TheContent"]
        if content.startswith("bench item "):
            seq_of_id[item["ID"]] = int(content[11:16])
    stored = len(seq_of_id)

    latencies = []
    plain = subprocess.run([args.cli, "decipher", os.path.join(settings, "ClipboardContainer.stm")],
                           capture_output=True, check=True).stdout
    if not growth.shrank:
        samples = growth.samples
        i = 0
        for item_id, end in first_record_ends(plain):
            while i < len(samples) and samples[i][1] < end:
                i += 1
            if i == len(samples) or item_id not in seq_of_id:
                continue
            latencies.append((samples[i][0] - set_at[seq_of_id[item_id]]) * 1000.0)

    result = {
        "spacing_ms": args.spacing,
        "changes": args.count,
        "stored": stored,
        "stored_percent": round(100.0 * stored / args.count, 1),
        "latency_median_ms": round(statistics.median(latencies), 1) if latencies else None,
        "latency_p99_ms": round(percentile(latencies, 99), 1) if latencies else None,
        "latency_max_ms": round(max(latencies), 1) if latencies else None,
        "cpu_ms_per_change": round(1000.0 * cpu_used / args.count, 2),
        "rss_mb": round(memory.get("VmRSS", 0) / 1024.0, 1),
        "peak_rss_mb": round(memory.get("VmHWM", 0) / 1024.0, 1),
        "log_rewritten_meanwhile": growth.shrank,
    }
    print(json.dumps(result))
    for path in files:
        os.remove(path)
    os.rmdir(work)


if __name__ == "__main__":
    sys.exit(main())
