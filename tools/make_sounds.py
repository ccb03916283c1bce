"""Writes the six MP3 files of res/ from the scores in tools/scores/.

Each score is rendered to 16-bit mono PCM at 44.1 kHz and encoded by lame at a
constant 112 kbps. lame writes no ID3 tag unless asked and no time stamps; its
LAME tag records the encoder delay and padding, which gapless decoders
(libmpg123, which SDL2_mixer uses) trim, so a loop restarts on the exact sample.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import synth  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCORES = os.path.join(ROOT, "tools", "scores")
OUTPUTS = {
    "battle_001": "res/sounds_01/battle_001.mp3",
    "battle_002": "res/sounds_01/battle_002.mp3",
    "battle_003": "res/sounds_01/battle_003.mp3",
    "001": "res/sounds_02/001.mp3",
    "002": "res/sounds_02/002.mp3",
    "003": "res/sounds_02/003.mp3",
}


def encode(pcm, target):
    lame = shutil.which("lame")
    if lame is None:
        raise SystemExit("lame is not installed (scripts/install-deps.sh --assets installs it)")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "in.wav")
        mp3 = os.path.join(tmp, "out.mp3")
        with wave.open(source, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(synth.RATE)
            w.writeframes(pcm)
        subprocess.run([lame, "--quiet", "-m", "m", "--cbr", "-b", "112", "-q", "2",
                        "--noreplaygain", source, mp3], check=True)
        with open(mp3, "rb") as f:
            data = f.read()
    try:
        with open(target, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(target, "wb") as f:
        f.write(data)


def main(names):
    for name in names or OUTPUTS:
        score = synth.Score(os.path.join(SCORES, name + ".txt"))
        samples = synth.render(score)
        peak = max(abs(v) for v in samples)
        print(f"{OUTPUTS[name]}: {len(samples) / synth.RATE:.2f} s, peak {peak:.2f}")
        encode(synth.to_pcm16(samples), os.path.join(ROOT, OUTPUTS[name]))


if __name__ == "__main__":
    main(sys.argv[1:])
