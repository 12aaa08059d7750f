"""Times each benchmark row for the library's driver and for the ffmpeg command, interleaved, and prints
a Markdown table of median wall time and median peak resident memory (the process's maximum RSS)."""
import os
import statistics
import subprocess
import sys
import time

driver, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
w = lambda name: os.path.join(work, name)
FF = ["ffmpeg", "-nostdin", "-v", "error", "-y"]


def wav_row(label, src):
    return (label,
            [driver, "wav", w(src), w("out-lib.wav")],
            FF + ["-i", w(src), "-map", "0:a:0", "-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le", "-f", "wav",
                  w("out-ff.wav")])


def cut_row(label, src, start, length=40):
    return (label,
            [driver, "m4r", w(src), w("out-lib.m4r"), str(start), str(length)],
            FF + ["-ss", str(start), "-i", w(src), "-t", str(length), "-map", "0:a:0", "-ac", "2", "-ar", "48000",
                  "-c:a", "aac", "-b:a", "128k", "-f", "ipod", "-movflags", "+faststart", w("out-ff.m4r")])


rows = [
    wav_row("WAV of a 4-minute MP3", "song4.mp3"),
    wav_row("WAV of a 60-minute MP3", "mix60.mp3"),
    wav_row("WAV of a 10-minute H.264+AAC video", "film10.mp4"),
    cut_row("40 s ringtone from 60 s (60-minute MP3)", "mix60.mp3", 60),
    cut_row("40 s ringtone from 55 min (60-minute MP3)", "mix60.mp3", 3300),
    cut_row("40 s ringtone from 60 s (10-minute video)", "film10.mp4", 60),
]


def measure(cmd):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{err}")
    return elapsed, usage.ru_maxrss / 1024.0  # MiB


print(f"{runs} runs per row, medians; peak memory is the process's maximum resident set size.\n")
print("| Row | library s | ffmpeg s | time ratio | library MiB | ffmpeg MiB | memory ratio |")
print("|---|---:|---:|---:|---:|---:|---:|")
for label, ours, theirs in rows:
    measure(ours), measure(theirs)  # warm the page cache for both
    t_lib, t_ff, m_lib, m_ff = [], [], [], []
    for _ in range(runs):
        t, m = measure(ours)
        t_lib.append(t)
        m_lib.append(m)
        t, m = measure(theirs)
        t_ff.append(t)
        m_ff.append(m)
    tl, tf = statistics.median(t_lib), statistics.median(t_ff)
    ml, mf = statistics.median(m_lib), statistics.median(m_ff)
    print(f"| {label} | {tl:.3f} | {tf:.3f} | {tl / tf:.2f} | {ml:.1f} | {mf:.1f} | {ml / mf:.2f} |", flush=True)

for name in ("out-lib.wav", "out-ff.wav", "out-lib.m4r", "out-ff.m4r"):
    if os.path.exists(w(name)):
        os.remove(w(name))
