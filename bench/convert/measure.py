"""Times each benchmark row for the library's driver and for the ffmpeg command, interleaved, and prints
a Markdown table of the medians of wall time, CPU time (user + system) and peak resident memory (the
process's maximum RSS). On a shared machine the wall time also counts waiting for a core; the CPU time
does not."""
import os
import statistics
import subprocess
import sys
import time

driver, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
w = lambda name: os.path.join(work, name)
FF = ["ffmpeg", "-nostdin", "-v", "error", "-y"]


# The library decodes a long source in parts, one per core; KORVEL_BENCH_SPLIT_PARTS=1 makes the driver
# keep it in one (which still decodes on a thread of its own, ahead of the resampling and writing).
NOT_SPLIT = {"KORVEL_BENCH_SPLIT_PARTS": "1"}


def wav_row(label, src, env=None):
    return (label,
            [driver, "wav", w(src), w("out-lib.wav")],
            FF + ["-i", w(src), "-map", "0:a:0", "-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le", "-f", "wav",
                  w("out-ff.wav")], env)


def cut_row(label, src, start, length=40):
    return (label,
            [driver, "m4r", w(src), w("out-lib.m4r"), str(start), str(length)],
            FF + ["-ss", str(start), "-i", w(src), "-t", str(length), "-map", "0:a:0", "-ac", "2", "-ar", "48000",
                  "-c:a", "aac", "-b:a", "128k", "-f", "ipod", "-movflags", "+faststart", w("out-ff.m4r")], None)


rows = [
    wav_row("WAV of a 4-minute MP3", "song4.mp3"),
    wav_row("WAV of a 60-minute MP3, not split", "mix60.mp3", NOT_SPLIT),
    wav_row("WAV of a 60-minute MP3", "mix60.mp3"),
    wav_row("WAV of a 60-minute H.264+AAC video (320x180), not split", "film60.mp4", NOT_SPLIT),
    wav_row("WAV of a 60-minute H.264+AAC video (320x180)", "film60.mp4"),
    wav_row("WAV of a 10-minute H.264+AAC video", "film10.mp4"),
    cut_row("40 s ringtone from 60 s (60-minute MP3)", "mix60.mp3", 60),
    cut_row("40 s ringtone from 55 min (60-minute MP3)", "mix60.mp3", 3300),
    cut_row("1 s ringtone from 55 min (60-minute MP3)", "mix60.mp3", 3300, 1),
    cut_row("1 s ringtone from 59:50 (60-minute video)", "film60.mp4", 3590, 1),
    cut_row("40 s ringtone from 60 s (10-minute video)", "film10.mp4", 60),
]
# KORVEL_BENCH_ROWS=text keeps only the rows whose label contains the text.
only = os.environ.get("KORVEL_BENCH_ROWS")
if only:
    rows = [r for r in rows if only in r[0]]


def measure(cmd, env=None):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            env=dict(os.environ, **env) if env else None)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{err}")
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0  # s, s, MiB


print(f"{runs} runs per row, medians; memory is the process's maximum resident set size.\n")
print("| Row | wall s library | wall s ffmpeg | wall ratio | CPU s library | CPU s ffmpeg | CPU ratio "
      "| MiB library | MiB ffmpeg | memory ratio |")
print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
for label, ours, theirs, env in rows:
    measure(ours, env), measure(theirs)  # warm the page cache for both
    lib, ff = [], []
    for _ in range(runs):
        lib.append(measure(ours, env))
        ff.append(measure(theirs))
    cells = []
    for i in range(3):
        a = statistics.median(r[i] for r in lib)
        b = statistics.median(r[i] for r in ff)
        digits = 1 if i == 2 else 3
        cells += [f"{a:.{digits}f}", f"{b:.{digits}f}", f"{a / b:.2f}"]
    print(f"| {label} | " + " | ".join(cells) + " |", flush=True)

for name in ("out-lib.wav", "out-ff.wav", "out-lib.m4r", "out-ff.m4r"):
    if os.path.exists(w(name)):
        os.remove(w(name))
