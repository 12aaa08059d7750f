#!/usr/bin/env python3
"""Makes test songs of a known structure: a Standard MIDI File written here, rendered with fluidsynth
and a General MIDI sound font, then encoded by the ffmpeg command. Prints what the score knows as
JSON: the start of every section, the chorus starts, the beat and bar times.

Kept apart from the program's analysis on purpose: the songs vary by seed (progressions, melodies,
rhythms, instruments), and nothing here knows how the analysis works.

  make_song.py --out DIR/NAME --form "I V C V C B C C+" --tempo 120 --key 2 --seed 7 --codec mp3
  make_song.py --out DIR/NAME --clicks --tempo 100 --bars 16         (a click track, accented ones)
  make_song.py --out DIR/NAME --loop --tempo 128 --bars 16           (a drum loop with a bass line)
"""
import argparse
import json
import os
import random
import struct
import subprocess
import sys

TPQ = 480  # ticks per quarter note
SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"

# Chord progressions in scale degrees (0 = I). Major-key triads from degree d: d, d+2, d+4.
PROGRESSIONS = [
    [0, 4, 5, 3], [5, 3, 0, 4], [0, 5, 3, 4], [3, 4, 2, 5], [0, 3, 4, 3],
    [5, 4, 3, 4], [0, 2, 3, 4], [1, 4, 0, 5], [3, 0, 4, 5], [0, 4, 3, 0],
]
SCALE = [0, 2, 4, 5, 7, 9, 11]


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self):
        self.events = []  # (tick, order, bytes)

    def note(self, tick, length, channel, pitch, velocity):
        pitch = max(0, min(127, pitch))
        velocity = max(1, min(127, int(velocity)))
        self.events.append((tick, 1, bytes([0x90 | channel, pitch, velocity])))
        self.events.append((tick + length, 0, bytes([0x80 | channel, pitch, 0])))

    def program(self, tick, channel, program):
        self.events.append((tick, 0, bytes([0xC0 | channel, program])))

    def raw(self, tick, data):
        self.events.append((tick, 0, data))

    def encode(self):
        data = b""
        last = 0
        for tick, _, event in sorted(self.events, key=lambda e: (e[0], e[1])):
            data += vlq(tick - last) + event
            last = tick
        data += vlq(0) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(data)) + data


def write_midi(path, track, tempo):
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TPQ)
    track.raw(0, b"\xff\x51\x03" + struct.pack(">I", int(round(60e6 / tempo)))[1:])
    with open(path, "wb") as f:
        f.write(header + track.encode())


def triad(degree, key, octave):
    notes = []
    for step in (0, 2, 4):
        d = degree + step
        notes.append(12 * octave + key + SCALE[d % 7] + 12 * (d // 7))
    return notes


def melody(rng, progression, bars, key, octave, density):
    """A phrase per bar: notes of the bar's chord and the scale, on a rhythm from the seed."""
    phrase = []
    rhythms = [[2, 2], [1, 1, 2], [2, 1, 1], [1, 1, 1, 1], [3, 1], [1, 2, 1], [4]]
    for bar in range(bars):
        chord = progression[bar % len(progression)]
        rhythm = rng.choice(rhythms[:7 if density > 1 else 3] if density else rhythms)
        beat = 0
        for length in rhythm:
            degree = chord + rng.choice([0, 2, 4, 1, 3]) if beat == 0 else chord + rng.choice([0, 1, 2, 3, 4, 5])
            pitch = 12 * octave + key + SCALE[degree % 7] + 12 * (degree // 7)
            phrase.append((bar * 4 + beat, length, pitch))
            beat += length
    return phrase


def section_plan(rng):
    verse, chorus, bridge = rng.sample(PROGRESSIONS, 3)
    return {
        "verse": verse, "chorus": chorus, "bridge": bridge,
        "verse_melody": None, "chorus_melody": None,
    }


SECTION_BARS = {"I": 4, "V": 8, "C": 8, "B": 4, "O": 4, "C+": 8}


def make_song(args):
    rng = random.Random(args.seed)
    beat_ticks = TPQ
    bar_ticks = 4 * TPQ
    plan = section_plan(rng)
    lead, comp, pad, bass_program = args.instruments
    verse_melody = melody(rng, plan["verse"], 8, 0, 5, 0)
    chorus_melody = melody(rng, plan["chorus"], 8, 0, 6, 2)
    bridge_melody = melody(rng, plan["bridge"], 4, 0, 5, 1)
    track = Track()
    for channel, program in ((0, lead), (1, comp), (2, pad), (3, bass_program), (4, 48)):
        track.program(0, channel, program)
    sections = []
    bar = 0
    form = args.form.split()
    for index, name in enumerate(form):
        bars = SECTION_BARS[name]
        key = args.key + (1 if name == "C+" else 0)
        kind = {"I": "verse", "O": "verse", "V": "verse", "C": "chorus", "C+": "chorus", "B": "bridge"}[name]
        progression = plan[kind]
        sections.append({"name": name, "bar": bar})
        fade = 1.0
        for b in range(bars):
            t0 = (bar + b) * bar_ticks
            if name == "O":
                fade = 1.0 - 0.2 * b
            chord = triad(progression[b % 4], key, 4)
            root = 12 * 2 + key + SCALE[progression[b % 4] % 7]
            full = kind == "chorus"
            # Comping: the verse plays chords on beats, the chorus sustained chords and a pad.
            if full:
                for p in chord:
                    track.note(t0, bar_ticks - 10, 2, p + 12, 70 * fade)
                    track.note(t0, bar_ticks - 10, 4, p, 60 * fade)
            for beat in range(4):
                if kind == "bridge" or name in ("I", "O") or not full:
                    for p in chord:
                        track.note(t0 + beat * beat_ticks, beat_ticks // 2, 1, p, (75 if beat == 0 else 60) * fade)
                else:
                    for p in chord:
                        track.note(t0 + beat * beat_ticks + beat_ticks // 2, beat_ticks // 3, 1, p, 65 * fade)
            # Bass: the root on every beat in the chorus, on one and three elsewhere.
            for beat in (range(4) if full else (0, 2)):
                track.note(t0 + beat * beat_ticks, beat_ticks - 20, 3, root, 95 * fade)
            # Drums: none in the intro; the chorus opens with a crash.
            if name != "I":
                for beat in range(4):
                    tick = t0 + beat * beat_ticks
                    if beat in (0, 2):
                        track.note(tick, 60, 9, 36, 100 * fade)
                    else:
                        track.note(tick, 60, 9, 38, (95 if full else 75) * fade)
                    for half in (0, 1):
                        track.note(tick + half * beat_ticks // 2, 30, 9, 42, (70 if full else 50) * fade)
                if full and b == 0:
                    track.note(t0, 200, 9, 49, 100)
            # The lead: its own melody per section kind.
            if name in ("I", "O"):
                continue
            phrase = {"verse": verse_melody, "chorus": chorus_melody, "bridge": bridge_melody}[kind]
            for start, length, pitch in phrase:
                if start // 4 == b:
                    track.note(t0 + (start % 4) * beat_ticks, length * beat_ticks - 20, 0, pitch + key,
                               (105 if full else 85) * fade)
        bar += bars
    # One bar of silence to let the last notes ring.
    track.raw((bar + 1) * bar_ticks, b"\xff\x01\x03end")
    bar_sec = 4 * 60.0 / args.tempo
    info = {
        "tempo": args.tempo,
        "sections": [{"name": s["name"], "start": s["bar"] * bar_sec} for s in sections],
        "chorus_starts": [s["bar"] * bar_sec for s in sections if s["name"] in ("C", "C+")],
        "duration": bar * bar_sec,
    }
    return track, info


def make_rhythm(args):
    track = Track()
    beat_ticks = TPQ
    track.program(0, 3, 33)  # a bass for the loop
    for bar in range(args.bars):
        for beat in range(4):
            tick = (bar * 4 + beat) * beat_ticks
            if args.clicks:
                # Metronome bell on one, click on the others.
                track.note(tick, 60, 9, 34 if beat == 0 else 33, 127 if beat == 0 else 90)
            else:
                track.note(tick, 60, 9, 36 if beat in (0, 2) else 38, 110 if beat == 0 else 90)
                track.note(tick, 30, 9, 42, 60)
                track.note(tick + beat_ticks // 2, 30, 9, 42, 50)
                if beat == 0:
                    track.note(tick, 200, 9, 49, 90)
                    # A new bass note each bar, held through it.
                    track.note(tick, 4 * beat_ticks - 20, 3, 36 + [0, 5, 7, 3][bar % 4], 100)
    track.raw((args.bars * 4 + 4) * beat_ticks, b"\xff\x01\x03end")
    beat_sec = 60.0 / args.tempo
    info = {
        "tempo": args.tempo,
        "beats": [i * beat_sec for i in range(args.bars * 4)],
        "bars": [i * 4 * beat_sec for i in range(args.bars)],
        "duration": args.bars * 4 * beat_sec,
    }
    return track, info


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--form", default="I V C V C B C C+")
    parser.add_argument("--tempo", type=float, default=120)
    parser.add_argument("--key", type=int, default=0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--instruments", type=lambda s: [int(x) for x in s.split(",")], default=[73, 0, 48, 33])
    parser.add_argument("--codec", default="mp3", choices=["mp3", "aac", "wav"])
    parser.add_argument("--clicks", action="store_true")
    parser.add_argument("--loop", action="store_true")
    parser.add_argument("--bars", type=int, default=16)
    args = parser.parse_args()

    track, info = make_rhythm(args) if args.clicks or args.loop else make_song(args)
    write_midi(args.out + ".mid", track, args.tempo)
    wav = args.out + ".render.wav"
    subprocess.run(["fluidsynth", "-ni", "-q", "-F", wav, "-r", "44100", SOUND_FONT, args.out + ".mid"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ext = {"mp3": ".mp3", "aac": ".m4a", "wav": ".wav"}[args.codec]
    codec = {"mp3": ["-c:a", "libmp3lame", "-b:a", "160k"], "aac": ["-c:a", "aac", "-b:a", "160k"],
             "wav": ["-c:a", "pcm_s16le"]}[args.codec]
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", wav] + codec + [args.out + ext], check=True)
    os.remove(wav)
    info["file"] = args.out + ext
    with open(args.out + ".json", "w") as f:
        json.dump(info, f)
    json.dump(info, sys.stdout)


if __name__ == "__main__":
    main()
