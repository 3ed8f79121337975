#!/usr/bin/env python3
"""Runs every benchmark of the tree and prints one table: figure, measured, target, pass/fail.

Started by bench/run, which builds Release and starts a private X server (DISPLAY is set). The end-to-end
figures drive the real program: a data folder restored with brimora-cli, the window shown, clipboard
changes made with xclip, the window's answers to the window manager's ping timed by pingwatch.
"""
import argparse
import datetime
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROWS = []  # (figure, measured text, target text, verdict)


def row(figure, measured, target=None, ok=None):
    verdict = "report" if ok is None else ("PASS" if ok else "FAIL")
    ROWS.append((figure, measured, target or "-", verdict))
    print(f"  {figure}: {measured}  [{verdict}]", file=sys.stderr, flush=True)


def run_json(cmd, **kw):
    out = subprocess.run(cmd, capture_output=True, text=True, check=True, **kw).stdout
    return json.loads(out)


def google_bench(binary, pattern=None):
    cmd = [binary, "--benchmark_format=json"]
    if pattern:
        cmd.append(f"--benchmark_filter={pattern}")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    result = subprocess.run(["nice", "-n", "10"] + cmd, capture_output=True, text=True, check=True, env=env)
    return {b["name"]: b for b in json.loads(result.stdout)["benchmarks"]}


def ms(b):
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * unit


def proc_status(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    return values


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def png(width, height, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class App:
    """One brimora in its own app folder, data restored from generated items."""

    def __init__(self, args, items, pictures=0, texts=None):
        """texts: None for texts of caption + 150 characters, or (shortest, longest) for random lengths."""
        self.args = args
        self.folder = tempfile.mkdtemp(prefix="app.", dir=args.work)
        shutil.copy(os.environ["BRIMORA_BIN"], os.path.join(self.folder, "brimora"))
        module = os.path.join(os.path.dirname(os.environ["BRIMORA_BIN"]), "libbrimora_webengine.so")
        if os.path.exists(module):  # the preview's web engine, beside the program as in the build
            shutil.copy(module, self.folder)
        self.data = os.path.join(self.folder, "data")
        # Restored once per size; each run starts from a copy.
        lengths = f"-{texts[0]}-{texts[1]}" if texts else ""
        template = os.path.join(args.work, f"template-{items}-{pictures}{lengths}")
        if not os.path.isdir(template):
            os.makedirs(template)
            self.data = template
            self.restore(items, pictures, texts)
            self.data = os.path.join(self.folder, "data")
        shutil.copytree(template, self.data)
        # On the disk, as restore leaves its files: else the program's first save would also write out the
        # whole copy (0.2 s for the log of 1,000,000 items) and be measured as a freeze of the window.
        os.sync()
        self.proc = None
        self.owners = []

    def restore(self, count, pictures, texts=None):
        random.seed(20261216)
        now = datetime.datetime.now().replace(microsecond=0)
        words = ["report", "meeting", "invoice", "letter", "notes", "budget", "travel", "photo"]
        os.makedirs(os.path.join(self.data, "BrimoraSettings"), exist_ok=True)
        path = os.path.join(self.args.work, "items.json")
        with open(path, "w") as f:
            f.write("[")
            for i in range(count):
                picture = i < pictures
                caption = f"image{i + 1}.jpg" if picture else f"{words[i % 8]} {i} of the week"
                age = random.randint(0, 400 * 86400)
                if picture:
                    content = caption
                elif texts:  # the caption, then the rest up to a random length
                    length = random.randint(*texts)
                    content = caption + (" " + "lorem ipsum dolor sit amet " * 10)[:max(0, length - len(caption))]
                else:
                    content = caption + " " + "x" * 150 + "\r\n"
                item = {"Caption": caption, "TheContent": content,
                        "LastUsed": (now - datetime.timedelta(seconds=age)).strftime("%Y-%m-%dT%H:%M:%S"),
                        "CopiedFrom": f"Document {i % 50} - Editor", "ApplicationName": "kate",
                        "ContentType": 3 if picture else i % 7 if i % 7 != 3 else 0,
                        "Group": "Work" if i % 5 == 0 else "", "Protected": False, "Favorite": i % 13 == 0,
                        "ReminderDate": None, "WithReminder": 0, "ItemSize": round((i % 1000) / 10.0, 2)}
                f.write(("," if i else "") + json.dumps(item))
            f.write("]")
        with open(path, "rb") as f:
            subprocess.run([os.environ["BRIMORA_CLI"], "restore", self.data], stdin=f, check=True,
                           stdout=subprocess.DEVNULL)
        os.remove(path)
        for i in range(pictures):  # stored pictures whose bytes the duplicate test must read
            with open(os.path.join(self.data, f"image{i + 1}.jpg"), "wb") as f:
                f.write(os.urandom(150_000))

    def start(self):
        self.started = time.monotonic()
        self.proc = subprocess.Popen([os.path.join(self.folder, "brimora")], stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(self.folder, "log"), "w"))
        # Shown: a visible window of the process that answers the window manager's ping.
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                                   capture_output=True, text=True).stdout.split()
            if found:
                break
            time.sleep(0.01)
        else:
            raise RuntimeError("no window")
        self.shown_after = time.monotonic() - self.started
        return self.shown_after

    def watch(self):
        """Starts timing the window's answers; returns a function that stops and gives the result."""
        watcher = subprocess.Popen([os.path.join(self.args.build, "bench", "pingwatch"), str(self.proc.pid)],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        time.sleep(0.3)

        def stop():
            out, _ = watcher.communicate("", timeout=120)
            return json.loads(out)

        return stop

    def table_size(self):
        return os.path.getsize(os.path.join(self.data, "BrimoraSettings", "ClipboardContainer.stm"))

    def wait_stored(self, size_before, quiet=1.0, timeout=120):
        """Waits until the item file grew and then stayed the same for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last, since = self.table_size(), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            size = self.table_size()
            if size != last:
                last, since = size, time.monotonic()
            elif size != size_before and time.monotonic() - since >= quiet:
                return True
        return False

    def set_clipboard(self, path, mime=None):
        cmd = ["xclip", "-quiet", "-selection", "clipboard", "-i", path]
        if mime:
            cmd[4:4] = ["-t", mime]
        self.owners.append(subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def stop(self):
        for p in self.owners:
            p.terminate()
            p.wait()
        self.owners = []
        if self.proc:
            self.proc.terminate()
            self.proc.wait(timeout=60)
            self.proc = None
        shutil.rmtree(self.folder, ignore_errors=True)


def busy_cores(n):
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(n)]


def end_all(procs):
    for p in procs:
        p.terminate()
        p.wait()


# Targets of the end-to-end figures at each size (None: reported only).
TARGETS = {
    100_000: {"start_s": 0.4, "memory_mb": 80, "picture_ms": 100, "files_ms": 100, "cpu_ms": 5, "big_text": True},
    1_000_000: {"start_s": 1.5, "memory_mb": 300, "picture_ms": 50, "files_ms": 50, "cpu_ms": 3, "big_text": False},
}


def checked(figure, value, measured, limit, unit):
    """A row with the target "<= limit unit", or reported only without a limit."""
    if limit is None:
        row(figure, measured)
    else:
        row(figure, measured, f"<= {limit} {unit}", value <= limit)


def start_and_memory(args, count, label, targets, texts=None):
    """Starts a program over `count` items; the app, still running, for the figures that follow."""
    app = App(args, count, texts=texts)
    shown = app.start()
    checked(f"start to window on screen, {label}", shown, f"{shown:.2f} s", targets.get("start_s"), "s")
    time.sleep(3)  # what comes after the first paint (thumbnails, the picture index) has run
    rss = proc_status(app.proc.pid)["VmRSS"] / 1024
    checked(f"resident memory after start, {label}", rss, f"{rss:.0f} MB", targets.get("memory_mb"), "MB")
    return app


def e2e(args, count):
    targets = TARGETS[count]
    label = f"{count:,} items"
    app = start_and_memory(args, count, label, targets)

    # What the machine alone costs the answers (other programs running): the floor of the figures below.
    stop = app.watch()
    time.sleep(3)
    idle = stop()
    row(f"window answer delay while idle (machine noise), {label}", f"max {idle['max_ms']:.0f} ms, median "
        f"{idle['median_ms']:.1f} ms")
    # Pictures and files copied: how long the window stops answering.
    stop = app.watch()
    for k in range(args.pictures):
        path = os.path.join(args.work, f"pic{count}-{k}.png")
        with open(path, "wb") as f:
            f.write(png(320, 200, (k * 37 % 256, 80, 200)))
        before = app.table_size()
        app.set_clipboard(path, "image/png")
        app.wait_stored(before, quiet=0.5)
    picture = stop()
    checked(f"copying a picture, window frozen (max of {args.pictures}), {label}", picture["max_ms"],
            f"{picture['max_ms']:.0f} ms", targets["picture_ms"], "ms")
    stop = app.watch()
    files = []
    for k in range(3):
        path = os.path.join(args.work, f"small{count}-{k}.txt")
        with open(path, "w") as f:
            f.write(f"small file {k}\n")
        files.append(path)
    uris = os.path.join(args.work, "uris.txt")
    with open(uris, "w") as f:
        f.write("".join(f"file://{p}\r\n" for p in files))
    before = app.table_size()
    app.set_clipboard(uris, "text/uri-list")
    app.wait_stored(before, quiet=1.0)
    copied = stop()
    checked(f"copying 3 small files, window frozen, {label}", copied["max_ms"], f"{copied['max_ms']:.0f} ms",
            targets["files_ms"], "ms")

    # A 29 MB text: peak above what the program held before.
    if targets["big_text"]:
        base = proc_status(app.proc.pid)["VmRSS"] / 1024
        with open(f"/proc/{app.proc.pid}/clear_refs", "w") as f:
            f.write("5")  # peak RSS starts again from now
        big = os.path.join(args.work, "big.txt")
        with open(big, "w") as f:
            line = "lorem ipsum dolor sit amet, consectetur adipiscing elit " * 2 + "\n"
            f.write(line * (29 * 1024 * 1024 // len(line)))
        before = app.table_size()
        app.set_clipboard(big)
        app.wait_stored(before, quiet=2.0)
        peak = proc_status(app.proc.pid)["VmHWM"] / 1024
        row(f"storing a 29 MB text, peak above base, {label}", f"{peak - base:.0f} MB (base {base:.0f})",
            "<= 116 MB", peak - base <= 116)
    app.stop()

    # Texts captured with the window shown, idle and with both cores kept busy.
    for busy in (0, 2):
        app = App(args, count)
        app.start()
        time.sleep(2)
        loaders = busy_cores(busy)
        try:
            result = run_json(["python3", os.path.join(args.root, "bench", "capture", "capture_bench.py"), "--pid",
                               str(app.proc.pid), "--data", app.data, "--cli", os.environ["BRIMORA_CLI"],
                               "--spacing", "100", "--count", str(args.texts)])
        finally:
            end_all(loaders)
            app.stop()
        how = "both cores busy" if busy else "idle"
        checked(f"CPU per captured text, {how}, {label}", result["cpu_ms_per_change"],
                f"{result['cpu_ms_per_change']:.2f} ms", targets["cpu_ms"], "ms")
        row(f"text stored ({how}), {label}", f"{result['stored']}/{result['changes']}, latency median "
            f"{result['latency_median_ms']} ms, p99 {result['latency_p99_ms']} ms")


def first_picture(args):
    app = App(args, 100_000, pictures=args.stored_pictures)
    app.start()
    stop = app.watch()
    path = os.path.join(args.work, "first.png")
    with open(path, "wb") as f:
        f.write(png(640, 480, (10, 200, 30)))
    before = app.table_size()
    app.set_clipboard(path, "image/png")
    app.wait_stored(before, quiet=1.0)
    result = stop()
    app.stop()
    row(f"first picture after start ({args.stored_pictures} stored pictures), window frozen",
        f"{result['max_ms']:.0f} ms", "<= 50 ms", result["max_ms"] <= 50)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--only", choices=["core", "grid", "e2e"])
    args = parser.parse_args()
    args.pictures = 3 if args.quick else 5
    args.texts = 100 if args.quick else 300
    args.stored_pictures = 300

    if args.only in (None, "core"):
        core_part(args)
    if args.only in (None, "grid"):
        grid_part(args)
    if args.only in (None, "e2e"):
        e2e_part(args)
    return report()


def core_part(args):
    print("core benchmarks", file=sys.stderr)
    core = google_bench(os.path.join(args.build, "bench", "brimora_core_bench"),
                        "BM_AddItemWithSave/.*/200$|BM_ContentExists|BM_LoadRepository|BM_Limit")
    for name, b in sorted(core.items()):
        if name.startswith("BM_AddItemWithSave"):
            row(f"AddItem + save, 200 B at {int(name.split('/')[1]):,} items", f"{ms(b) * 1000:.1f} us", "< 1 ms",
                ms(b) < 1)
        elif name.startswith("BM_ContentExists"):
            row(f"ContentExists at 100k, {name}", f"{ms(b) * 1000:.2f} us", "< 10 us", ms(b) < 0.01)
        elif name.startswith("BM_LoadRepository"):
            row("LoadRepository 100k items", f"{ms(b):.0f} ms", "< 1 s", ms(b) < 1000)
        elif name.startswith("BM_Limit"):
            row("limits: LimitItems 1,000 over 100k", f"{ms(b):.0f} ms")


def grid_part(args):
    print("grid benchmarks", file=sys.stderr)
    grid = google_bench(os.path.join(args.build, "bench", "grid", "brimora_grid_bench"),
                        "capture/.*/(1000|100000)/|filter/" if args.quick else None)
    for name, b in grid.items():
        if name.startswith("capture/"):
            kind, size = name.split("/")[1], int(name.split("/")[2])
            target = {"new_text": 5, "used_again": 5, "new_icon": 100, "delete_one": 5, "day_change": 100}[kind]
            has_target = size <= 100_000
            row(f"grid: {kind.replace('_', ' ')} at {size:,} items", f"{ms(b):.2f} ms",
                f"<= {target} ms" if has_target else None, ms(b) <= target if has_target else None)
        elif name.startswith("filter/caption_like/"):
            size = int(name.split("/")[2])
            row(f"filter box (LIKE on the caption) over {size:,} items", f"{ms(b):.0f} ms "
                f"({int(b['shown']):,} rows shown)", "<= 150 ms", ms(b) <= 150)
        elif name.startswith("BM_"):
            row(f"grid: {name[3:].split('/')[0]} at 100,000 items", f"{ms(b):.1f} ms")



def e2e_part(args):
    print("end-to-end at 100,000 items", file=sys.stderr)
    e2e(args, 100_000)
    first_picture(args)
    if not args.quick:
        print("end-to-end at 1,000,000 items", file=sys.stderr)
        e2e(args, 1_000_000)
        # Longer texts of random lengths beside the figures above (reported only).
        start_and_memory(args, 1_000_000, "1,000,000 items, texts of 30-260 characters", {}, texts=(30, 260)).stop()


def report():
    width = max(len(r[0]) for r in ROWS)
    measured_width = max(len(r[1]) for r in ROWS)
    print(f"\n{'figure':<{width}}  {'measured':<{measured_width}}  {'target':<10}  result")
    for figure, measured, target, verdict in ROWS:
        print(f"{figure:<{width}}  {measured:<{measured_width}}  {target:<10}  {verdict}")
    failed = sum(1 for r in ROWS if r[3] == "FAIL")
    print(f"\n{failed} target(s) missed" if failed else "\nevery target met")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
