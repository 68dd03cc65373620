#!/usr/bin/env python3
"""Write the MIDI file of a fingered piece: piece_to_midi.py PIECE.json [OUT.mid]

PIECE.json is a piece in the fingering tools' format (tools/fingering/fingering_piece.h):
tuning_midi, capo, optional guitar_program and tempo_bpm, and notes as
[onset_s, offset_s, pitch, velocity, voice, string, fret]. The file written (OUT.mid, or
PIECE.mid beside it) is format 1 at 480 ticks a quarter: a conductor track with the tempo
and 4/4, then one track per voice, named after it, on channel 1 with the guitar program.
"""
import json
import struct
import sys

DIVISION = 480


def var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def chunk(events):
    """A track chunk of (tick, bytes) events in order, ended by end of track."""
    data, now = b"", 0
    for tick, payload in events:
        data += var_len(tick - now) + payload
        now = tick
    data += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    piece = json.load(open(argv[1]))
    out = argv[2] if len(argv) > 2 else argv[1].rsplit(".", 1)[0] + ".mid"
    bpm = piece.get("tempo_bpm") or 120
    program = piece.get("guitar_program")
    usec = round(60e6 / bpm)

    def tick(seconds):
        return round(seconds * DIVISION * bpm / 60)

    conductor = [(0, b"\xff\x51\x03" + usec.to_bytes(3, "big")),
                 (0, b"\xff\x58\x04\x04\x02\x18\x08")]
    voices = {}
    for onset, offset, pitch, velocity, voice, *_ in piece["notes"]:
        voices.setdefault(voice or "guitar", []).append((onset, offset, pitch, velocity or 90))
    tracks = [chunk(conductor)]
    for voice, notes in voices.items():
        name = str(voice).encode("latin-1", "replace")
        events = [(0, b"\xff\x03" + var_len(len(name)) + name)]
        if program is not None:
            events.append((0, bytes([0xC0, program])))
        for onset, offset, pitch, velocity in notes:
            # Offs before ons at one tick: a repeated note ends before it sounds again.
            events.append((tick(offset), bytes([0x80, pitch, 0])))
            events.append((tick(onset), bytes([0x90, pitch, velocity])))
        events.sort(key=lambda e: (e[0], e[1][0] != 0xFF, e[1][0] != 0xC0, e[1][0] == 0x90))
        tracks.append(chunk(events))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), DIVISION)
    with open(out, "wb") as f:
        f.write(header + b"".join(tracks))


if __name__ == "__main__":
    main(sys.argv)
