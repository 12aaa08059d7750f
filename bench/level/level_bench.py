#!/usr/bin/env python3
"""Levelling's cost: a 40-s ringtone's export with and without a loudness target (the median of 7
pairs, run alternately), and measuring the loudness of a 40-s segment, through the conversion
library's C interface. Usage: level_bench.py LIBRARY [SOURCE]"""
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time


class LevelReport(ctypes.Structure):
    _fields_ = [("MeasuredLufs", ctypes.c_double), ("GainDb", ctypes.c_double),
                ("LimitedDb", ctypes.c_double), ("CeilingDb", ctypes.c_double),
                ("Encodes", ctypes.c_int32), ("Reserved", ctypes.c_int32),
                ("OutputLufs", ctypes.c_double), ("OutputTruePeakDb", ctypes.c_double)]


class AudioAttr(ctypes.Structure):
    _fields_ = [("CodecName", ctypes.c_char * 64), ("Reserved", ctypes.c_char * 64),
                ("Channels", ctypes.c_int32), ("SampleRate", ctypes.c_int32), ("BitRate", ctypes.c_int32)]


def main():
    lib = ctypes.CDLL(sys.argv[1])
    lib.AV_SetTargetLoudness.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.c_double]
    lib.AV_SetCutSamples.argtypes = [ctypes.c_int32, ctypes.c_int64, ctypes.c_int64]
    lib.AV_MeasureLoudness.argtypes = [ctypes.c_int32, ctypes.POINTER(ctypes.c_double),
                                       ctypes.POINTER(ctypes.c_double)]
    work = tempfile.mkdtemp(prefix="level-bench-")
    source = sys.argv[2] if len(sys.argv) > 2 else os.path.join(work, "song.mp3")
    if len(sys.argv) <= 2:
        # A quiet song-like source: pink noise under a melody, about -28 LUFS, as MP3.
        subprocess.run(["ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i",
                        "anoisesrc=d=70:c=pink:seed=4:a=0.3", "-f", "lavfi", "-i",
                        "sine=f=440:d=70", "-filter_complex", "[0][1]amix=normalize=0,volume=-12dB",
                        "-ac", "2", "-ar", "44100", "-b:a", "192k", source], check=True)
    first, end = 10 * 48000, 50 * 48000
    attr = AudioAttr(b"mpeg4AAc", b"", 2, 48000, 128000)

    def export(target):
        job = lib.AV_Open()
        assert lib.AV_SetInputpath(job, source.encode())
        lib.AV_SetOutputFormatEx(job, 4105)
        lib.AV_SetAudioAttr(job, attr)
        lib.AV_SetCutSamples(job, first, end)
        lib.AV_SetOutputPath(job, os.path.join(work, "ring.m4r").encode())
        report = LevelReport()
        if target is not None:
            lib.AV_SetTargetLoudness(job, 1, target)
        start = time.perf_counter()
        assert lib.AV_Convert(job), lib.AV_GetLastError(job)
        took = time.perf_counter() - start
        if target is not None:
            assert lib.AV_GetLevelReport(job, ctypes.byref(report))
        lib.AV_Close(job)
        return took, report

    def measure(with_peak):
        job = lib.AV_Open()
        assert lib.AV_SetInputpath(job, source.encode())
        lib.AV_SetCutSamples(job, first, end)
        lufs, peak = ctypes.c_double(), ctypes.c_double()
        start = time.perf_counter()
        assert lib.AV_MeasureLoudness(job, ctypes.byref(lufs), ctypes.byref(peak) if with_peak else None)
        took = time.perf_counter() - start
        lib.AV_Close(job)
        return took, lufs.value, peak.value

    export(None)  # warm the page cache
    for target in (-14.0, -10.0):
        plain, levelled, reports = [], [], []
        for _ in range(7):
            plain.append(export(None)[0])
            took, report = export(target)
            levelled.append(took)
            reports.append(report)
        p, l = statistics.median(plain), statistics.median(levelled)
        r = reports[-1]
        print(f"target {target:.0f} LUFS: export as recorded {p * 1000:.0f} ms, levelled {l * 1000:.0f} ms "
              f"(+{(l / p - 1) * 100:.0f}%); measured {r.MeasuredLufs:.1f} LUFS, gain {r.GainDb:+.1f} dB, "
              f"limiter {r.LimitedDb:.1f} dB, {r.Encodes} encode(s), decoded {r.OutputLufs:.1f} LUFS "
              f"{r.OutputTruePeakDb:.1f} dBTP")
    for with_peak in (False, True):
        times = [measure(with_peak) for _ in range(7)]
        print(f"measuring a 40-s segment{' with its true peak' if with_peak else ''}: median "
              f"{statistics.median(t[0] for t in times) * 1000:.0f} ms ({times[0][1]:.1f} LUFS)")


if __name__ == "__main__":
    main()
