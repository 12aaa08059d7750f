#!/usr/bin/env python3
"""The hook finder's benchmark: its time and memory on a 4-minute song against the ffmpeg command decoding
the same file to nothing, and the quality of its first suggestion on songs of a known form against two
baselines (the first 40 s; the loudest 40 s). See README.md.

  measure.py QUAVIX_PROGRAM WORK_DIR [--runs 7] [--songs 20] [--length 40]
"""
import argparse
import array
import json
import os
import random
import statistics
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_SONG = os.path.join(HERE, "..", "..", "tests", "common", "songs", "make_song.py")

# Forms for the quality table, with no row of the tests' table among them.
FORMS = [
    "I V C V C B C C+ O", "V C V C B C C", "I V V C V C B C+ C+", "I C V C V C O", "I V C V C C O",
    "V V C V C B B C C+", "I V C B V C C+ O", "I I V C V C C",
]
LEADS = [73, 65, 81, 56, 71, 40, 11, 68, 80, 74, 66, 82]
COMPS = [0, 4, 25, 24, 16, 5, 27, 1, 2, 26]
PADS = [48, 49, 50, 52, 89, 91, 95]
BASSES = [32, 33, 34, 35, 38, 39]


def timed(command):
    """Wall seconds and peak memory (MiB) of one run of `command`."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        sys.exit(f"{command} failed")
    return wall, usage.ru_maxrss / 1024


def loudest_start(path, length):
    """The start of the loudest `length` seconds, in tenths of a second."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-ac", "1", "-ar", "8000", "-f", "s16le", "-"],
                         check=True, capture_output=True).stdout
    samples = array.array("h", raw)
    step = 800
    energy = [sum(x * x for x in samples[i:i + step]) for i in range(0, len(samples) - step + 1, step)]
    window = int(length * 10)
    if len(energy) <= window:
        return 0.0
    total = sum(energy[:window])
    best, best_at = total, 0
    for i in range(1, len(energy) - window + 1):
        total += energy[i + window - 1] - energy[i - 1]
        if total > best:
            best, best_at = total, i
    return best_at / 10


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("work")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--songs", type=int, default=20)
    parser.add_argument("--length", type=float, default=40)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    # Time and memory: a 4-minute song (11 sections at 80 beats a minute), by turns with ffmpeg.
    song = os.path.join(args.work, "four-minutes")
    if not os.path.exists(song + ".mp3"):
        subprocess.run([sys.executable, MAKE_SONG, "--out", song, "--form", "I V C V C B V C C+ C+ O", "--tempo", "80",
                        "--seed", "77", "--codec", "mp3"], check=True, stdout=subprocess.DEVNULL)
    song += ".mp3"
    analyse = [args.program, "--suggest", song]
    decode = ["ffmpeg", "-v", "error", "-nostdin", "-i", song, "-f", "null", "-"]
    timed(analyse), timed(decode)  # warm-up
    a, d = [], []
    for _ in range(args.runs):
        a.append(timed(analyse))
        d.append(timed(decode))
    duration = float(subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                                     song], capture_output=True, text=True).stdout)
    ratios = [x[0] / y[0] for x, y in zip(a, d)]
    print(f"song: {duration:.1f} s MP3; {args.runs} runs each, by turns")
    print(f"quavix --suggest: median {statistics.median(x[0] for x in a):.3f} s "
          f"(min {min(x[0] for x in a):.3f}, max {max(x[0] for x in a):.3f}), "
          f"peak memory {statistics.median(x[1] for x in a):.1f} MiB")
    print(f"ffmpeg -f null:   median {statistics.median(x[0] for x in d):.3f} s "
          f"(min {min(x[0] for x in d):.3f}, max {max(x[0] for x in d):.3f}), "
          f"peak memory {statistics.median(x[1] for x in d):.1f} MiB")
    print(f"ratio (pair by pair): median {statistics.median(ratios):.2f} (min {min(ratios):.2f}, max {max(ratios):.2f})")

    # Quality: songs of forms and seeds that the tests do not use.
    rng = random.Random(2026)
    orders = []
    for i in range(args.songs):
        out = os.path.join(args.work, f"song{i:02d}")
        orders.append([sys.executable, MAKE_SONG, "--out", out, "--form", rng.choice(FORMS),
                       "--tempo", str(rng.randint(90, 140)), "--key", str(rng.randint(0, 11)),
                       "--seed", str(100 + i), "--codec", rng.choice(["mp3", "aac"]),
                       "--instruments", ",".join(str(rng.choice(x)) for x in (LEADS, COMPS, PADS, BASSES))])

    def make(order):
        info = order[order.index("--out") + 1] + ".json"
        if not os.path.exists(info):
            subprocess.run(order, check=True, stdout=subprocess.DEVNULL)
        with open(info) as f:
            return json.load(f)

    with ThreadPoolExecutor(2) as pool:
        scores = list(pool.map(make, orders))

    methods = {"first suggestion": [], "first 40 s": [], "loudest 40 s": []}
    rows = []
    for score in scores:
        out = subprocess.run([args.program, "--suggest", score["file"], "--length", str(args.length)],
                             capture_output=True, text=True)
        lines = out.stdout.split()
        found = float(lines[0]) if lines else None
        starts = {"first suggestion": found, "first 40 s": 0.0, "loudest 40 s": loudest_start(score["file"], args.length)}
        row = []
        for name, start in starts.items():
            off = min(abs(c - start) for c in score["chorus_starts"]) if start is not None else None
            methods[name].append(off)
            row.append("none" if off is None else f"{off:.2f}")
        rows.append((os.path.basename(score["file"]), score["tempo"], " ".join(s["name"] for s in score["sections"]), row))

    print()
    print(f"| song | tempo | form | first suggestion | first {args.length:g} s | loudest {args.length:g} s |")
    print("|---|---|---|---|---|---|")
    for name, tempo, form, row in rows:
        print(f"| {name} | {tempo:g} | {form} | " + " | ".join(row) + " |")
    print()
    print("| method | starts within 0.5 s of a chorus | within 2 s | median distance |")
    print("|---|---|---|---|")
    for name, offs in methods.items():
        hit = sum(1 for o in offs if o is not None and o <= 0.5)
        near = sum(1 for o in offs if o is not None and o <= 2)
        known = [o for o in offs if o is not None]
        median = f"{statistics.median(known):.2f} s" if known else "-"
        print(f"| {name} | {hit} of {len(offs)} | {near} of {len(offs)} | {median} |")


if __name__ == "__main__":
    main()
