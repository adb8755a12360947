#!/usr/bin/python3
"""Writes the program's WAV sounds (tone synthesis, no samples from anywhere else).

Run from this folder: /usr/bin/python3 make_sounds.py
The WAV files are committed; run this again only to change a sound.
"""
import math
import struct
import wave

RATE = 22050


def tone(freq, seconds, volume=0.5, attack=0.01, release=0.06, harmonics=(1.0, 0.3, 0.1)):
    """A soft bell-like tone: a few harmonics under an attack/decay envelope."""
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        tail = seconds - t
        if tail < release:
            env *= max(0.0, tail / release)
        env *= math.exp(-2.5 * t / seconds)
        s = sum(a * math.sin(2 * math.pi * freq * (k + 1) * t) for k, a in enumerate(harmonics))
        out.append(volume * env * s / sum(harmonics))
    return out


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(name, samples):
    with wave.open(name, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def main():
    # Warning before a question or an error: two falling tones.
    write("wave_01.wav", tone(880, 0.12) + tone(660, 0.22))
    # The reminder's warning: the same gesture, a little lower.
    write("wave_warning.wav", tone(740, 0.12) + tone(554, 0.22))
    # The reminder's alarm, played in a loop: a rising triad, then a pause. It starts and
    # ends on silence so the loop has no click.
    write("wave_alarm.wav", tone(1047, 0.15) + tone(1319, 0.15) + tone(1568, 0.3) + silence(0.4))
    # A short system beep.
    write("beep.wav", tone(1000, 0.1, release=0.03, harmonics=(1.0,)))


if __name__ == "__main__":
    main()
