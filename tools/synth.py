"""A small note sequencer: square, triangle and noise voices with ADSR
envelopes, reading the scores in tools/scores/.

Score format ('#' at the start of a line or after a blank starts a comment):

  tempo BPM
  loop yes|no          yes: the piece repeats; its last beat must be a rest in
                       every track, so that the loop point falls on silence
  track NAME VOICE key=value...
      VOICE: square (duty=0.125|0.25|0.5), triangle or noise
      vol=0..1 attack= decay= release= (seconds) sustain=0..1
      slide=semitones (a pitch sweep over each note, for effects)
  NAME: notes...       appends notes to the track; may repeat over lines

Notes: c4/8 (C in octave 4, an eighth), f#5/4. (dotted quarter), bb3/2,
r/8 (rest). For noise tracks: k (kick), s (snare), h (hat) in place of the
pitch, e.g. k/8. [ ... ]x2 repeats a group; '|' is ignored (bar lines).
"""

import math
import re

RATE = 44100
NOTE_INDEX = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
DRUMS = {"k": (90.0, 0.16, 1.0), "s": (2400.0, 0.12, 0.7), "h": (9000.0, 0.035, 0.35)}


class ScoreError(Exception):
    pass


def frequency(name, octave):
    semis = NOTE_INDEX[name[0]]
    for mod in name[1:]:
        semis += 1 if mod == "#" else -1
    midi = 12 * (octave + 1) + semis
    return 440.0 * 2 ** ((midi - 69) / 12)


def expand(tokens):
    out, stack = [], [[]]
    for tok in tokens:
        if tok == "|":
            continue
        if tok == "[":
            stack.append([])
        elif tok.startswith("]x"):
            group = stack.pop()
            stack[-1].extend(group * int(tok[2:]))
        else:
            stack[-1].append(tok)
    if len(stack) != 1:
        raise ScoreError("unbalanced [ ]")
    return stack[0]


COMMENT_RE = re.compile(r"(^|\s)#.*")
NOTE_RE = re.compile(r"^([a-grksh])([#b]*)(-?\d)?/(\d+)(\.?)$")


class Track:
    def __init__(self, name, voice, params):
        self.name, self.voice = name, voice
        self.duty = float(params.get("duty", 0.5))
        self.vol = float(params.get("vol", 0.2))
        self.attack = float(params.get("attack", 0.004))
        self.decay = float(params.get("decay", 0.08))
        self.sustain = float(params.get("sustain", 0.6))
        self.release = float(params.get("release", 0.05))
        self.slide = float(params.get("slide", 0.0))
        self.notes = []  # (start beat, length in beats, pitch or drum, is rest)
        self.beats = 0.0

    def add(self, token, where):
        m = NOTE_RE.match(token)
        if not m:
            raise ScoreError(f"{where}: bad note {token!r}")
        pitch, mods, octave, length, dot = m.groups()
        beats = 4.0 / int(length) * (1.5 if dot else 1.0)
        if pitch == "r":
            pass
        elif self.voice == "noise":
            if pitch not in DRUMS:
                raise ScoreError(f"{where}: noise tracks take k, s or h, not {token!r}")
            self.notes.append((self.beats, beats, pitch))
        else:
            if octave is None or pitch in DRUMS:
                raise ScoreError(f"{where}: {token!r} needs a note name and an octave")
            self.notes.append((self.beats, beats, frequency(pitch + mods, int(octave))))
        self.beats += beats


class Score:
    def __init__(self, path):
        self.path = path
        self.tempo = 120.0
        self.loop = False
        self.tracks = {}
        with open(path, encoding="utf-8") as f:
            for n, raw in enumerate(f, 1):
                line = COMMENT_RE.sub("", raw).strip()
                if not line:
                    continue
                where = f"{path}:{n}"
                if line.startswith("tempo "):
                    self.tempo = float(line.split()[1])
                elif line.startswith("loop "):
                    self.loop = line.split()[1] == "yes"
                elif line.startswith("track "):
                    words = line.split()
                    params = dict(w.split("=", 1) for w in words[3:])
                    self.tracks[words[1]] = Track(words[1], words[2], params)
                elif ":" in line:
                    name, notes = line.split(":", 1)
                    if name.strip() not in self.tracks:
                        raise ScoreError(f"{where}: unknown track {name.strip()!r}")
                    track = self.tracks[name.strip()]
                    for tok in expand(notes.replace("[", " [ ").split()):
                        track.add(tok, where)
                else:
                    raise ScoreError(f"{where}: cannot read {line!r}")
        if self.loop:
            for t in self.tracks.values():
                if t.notes and t.notes[-1][0] + t.notes[-1][1] > t.beats - 0.5 + 1e-9:
                    raise ScoreError(f"{path}: track {t.name} must end with an eighth's rest to loop")
        lengths = {round(t.beats, 6) for t in self.tracks.values()}
        if len(lengths) > 1:
            detail = ", ".join(f"{t.name} {t.beats:g}" for t in self.tracks.values())
            raise ScoreError(f"{path}: tracks differ in length (beats: {detail})")

    def seconds_per_beat(self):
        return 60.0 / self.tempo


def envelope(track, t, gate):
    """Level at t seconds into a note held for gate seconds (0 once released out)."""
    if t < gate:
        if t < track.attack:
            return t / track.attack
        t -= track.attack
        if t < track.decay:
            return 1.0 - (1.0 - track.sustain) * t / track.decay
        return track.sustain
    held = envelope(track, gate, gate + 1.0) if gate > 0 else 0.0
    r = t - gate
    return held * (1.0 - r / track.release) if r < track.release else 0.0


def render_note(track, out, start, gate, pitch, seed):
    total = int((gate + track.release) * RATE)
    if track.voice == "noise":
        rate, decay, level = DRUMS[pitch]
        lfsr, hold, value = 0x7FFF ^ seed, 0.0, 1.0
        step = rate / RATE
        for i in range(int(min(gate + track.release, decay * 3) * RATE)):
            hold += step
            while hold >= 1.0:
                hold -= 1.0
                bit = (lfsr ^ (lfsr >> 1)) & 1
                lfsr = (lfsr >> 1) | (bit << 14)
                value = 1.0 if lfsr & 1 else -1.0
            t = i / RATE
            amp = math.exp(-t / decay) * min(1.0, t / 0.001) * level
            out[start + i] += value * amp * track.vol
        return
    phase = 0.0
    for i in range(total):
        t = i / RATE
        f = pitch * 2 ** (track.slide * min(t / max(gate, 1e-6), 1.0) / 12)
        phase = (phase + f / RATE) % 1.0
        if track.voice == "square":
            v = 1.0 if phase < track.duty else -1.0
        else:
            v = 4.0 * abs(phase - 0.5) - 1.0
        out[start + i] += v * envelope(track, t, gate) * track.vol


def render(score):
    """Mono float samples of the whole piece; a loop's tails wrap to its start."""
    spb = score.seconds_per_beat()
    beats = max(t.beats for t in score.tracks.values())
    length = int(round(beats * spb * RATE))
    tail = int(RATE * 1.0)
    out = [0.0] * (length + tail)
    for t_index, track in enumerate(score.tracks.values()):
        for n_index, (beat, dur, pitch) in enumerate(track.notes):
            start = int(round(beat * spb * RATE))
            gate = dur * spb * 0.92
            render_note(track, out, start, gate, pitch, seed=(t_index * 7919 + n_index * 31) & 0x3FFF)
    if score.loop:
        for i in range(tail):
            out[i] += out[length + i]
        out = out[:length]
    else:
        while len(out) > 1 and abs(out[-1]) < 1e-6:
            out.pop()
    return out


def to_pcm16(samples):
    peak = 32767
    data = bytearray()
    for v in samples:
        s = int(round(max(-1.0, min(1.0, v)) * peak))
        data += s.to_bytes(2, "little", signed=True)
    return bytes(data)
