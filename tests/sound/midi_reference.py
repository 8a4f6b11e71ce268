#!/usr/bin/python3
"""The timeline of a format-0 MIDI file as independent readers see it.

  midi_reference.py ticks mido|midicsv FILE
      one line per sent event, in order: "TICK msg HEX" (a channel or
      system-exclusive message, its bytes as sent) or "TICK tempo US";
      then "TICK end" for the end of the track. Ticks are absolute.
  midi_reference.py notes mido|midicsv FILE
      "SECONDS HEX" for every note-on with a velocity above 0. With mido
      the times are mido's own (tempo-aware playback order); with midicsv
      they are computed here from its ticks, division and tempo events.

midicsv reads two test files that mido refuses. Exit status 77 when python3-mido
or midicsv is not installed.
"""
import subprocess
import sys

CHANNEL = {"Note_off_c": 0x80, "Note_on_c": 0x90, "Poly_aftertouch_c": 0xA0, "Control_c": 0xB0,
           "Program_c": 0xC0, "Channel_aftertouch_c": 0xD0, "Pitch_bend_c": 0xE0}


def mido_events(path):
    import mido
    midi = mido.MidiFile(path)
    events, tick = [], 0
    for message in midi.tracks[0]:
        tick += message.time
        if message.type == "set_tempo":
            events.append((tick, "tempo", message.tempo))
        elif message.type == "end_of_track":
            events.append((tick, "end", None))
        elif not message.is_meta:
            events.append((tick, "msg", bytes(message.bytes())))
    return midi.ticks_per_beat, events


def midicsv_events(path):
    text = subprocess.run(["midicsv", path], check=True, capture_output=True).stdout.decode("latin-1")
    division, events = 0, []
    for line in text.splitlines():
        fields = [f.strip() for f in line.split(",")]
        if len(fields) >= 6 and fields[2] == "Header":
            division = int(fields[5])
        if len(fields) < 3 or fields[0] != "1":
            continue
        tick, kind, args = int(fields[1]), fields[2], [int(f) for f in fields[3:] if f.lstrip("-").isdigit()]
        if kind in CHANNEL:
            data = [CHANNEL[kind] | args[0]]
            data += [args[1] & 0x7F, args[1] >> 7] if kind == "Pitch_bend_c" else args[1:]
            events.append((tick, "msg", bytes(data)))
        elif kind == "System_exclusive":
            events.append((tick, "msg", bytes([0xF0] + args[1:])))
        elif kind == "Tempo":
            events.append((tick, "tempo", args[0]))
        elif kind == "End_track":
            events.append((tick, "end", None))
    return division, events


def is_note_on(data):
    return len(data) == 3 and data[0] & 0xF0 == 0x90 and data[2] > 0


def print_ticks(events):
    for tick, kind, value in events:
        if kind == "msg":
            print(tick, "msg", value.hex())
        elif kind == "tempo":
            print(tick, "tempo", value)
        else:
            print(tick, "end")


def print_notes_midicsv(division, events):
    seconds, last, tempo = 0.0, 0, 500000
    for tick, kind, value in events:
        seconds += (tick - last) * tempo / (division * 1e6)
        last = tick
        if kind == "tempo":
            tempo = value
        elif kind == "msg" and is_note_on(value):
            print(f"{seconds:.6f}", value.hex())


def print_notes_mido(path):
    import mido
    seconds = 0.0
    for message in mido.MidiFile(path):
        seconds += message.time
        if not message.is_meta and is_note_on(bytes(message.bytes())):
            print(f"{seconds:.6f}", bytes(message.bytes()).hex())


def main():
    mode, reader, path = sys.argv[1:4]
    if mode == "notes" and reader == "mido":
        print_notes_mido(path)
    else:
        division, events = (mido_events if reader == "mido" else midicsv_events)(path)
        if mode == "ticks":
            print_ticks(events)
        else:
            print_notes_midicsv(division, events)


if __name__ == "__main__":
    try:
        main()
    except (ImportError, FileNotFoundError) as missing:
        print(f"reference reader missing: {missing}", file=sys.stderr)
        sys.exit(77)
