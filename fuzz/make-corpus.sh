#!/usr/bin/env bash
# fuzz/make-corpus.sh [BUILD]: makes the seed corpora in fuzz/corpus/<target>/
# from the demo game built in BUILD (default build/, the plain build): its
# scenario pages, pictures, sounds and volumes, its input script, and the
# configuration file and the save file a headless run of the demo writes.
# Files above 20 KB are left out (a save file is cut to its first 4 KB), so
# that the corpora stay small and the fuzzers' inputs short. The seeds it
# writes are named demo-*; other files in the folders are left alone.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
game="$build/demo-game"
tool="$build/vantor-tool"
corpus="$root/fuzz/corpus"
limit=20480
[ -x "$tool" ] && [ -f "$game/ADISK.QRC" ] || { echo "build the demo first: cmake --build ${1:-build}" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# seed TARGET NAME FILE: copies FILE as corpus/TARGET/demo-NAME when small.
seed() {
  local size
  size="$(stat -c %s "$3")"
  [ "$size" -le "$limit" ] || return 0
  mkdir -p "$corpus/$1"
  cp "$3" "$corpus/$1/demo-$2"
}

for kind in DISK CG WAVE MIDI; do
  "$tool" qrc extract "$work/$kind" "$game/A$kind.QRC" >/dev/null
done
for page in "$work"/DISK/*.bin; do seed scenario_reader_fuzz "page-$(basename "$page" .bin)" "$page"; done
for volume in ADISK AMIDI; do seed archive_set_fuzz "$volume.QRC" "$game/$volume.QRC"; done
for song in "$work"/MIDI/*.bin; do seed midi_song_fuzz "song-$(basename "$song" .bin)" "$song"; done
for wave in "$work"/WAVE/*.bin; do seed wave_format_fuzz "wave-$(basename "$wave" .bin)" "$wave"; done
for picture in "$work"/CG/*.bin; do
  name="picture-$(basename "$picture" .bin)"
  seed picture_decoder_fuzz "$name" "$picture"
  # picture_show_fuzz: an 8-bit 56 × 40 screen; v1..v8 = 1, 2, 0, 3, 1, 0, 0, 0;
  # then 'J' 0 (v4, v4), 'G' 0 (v1), 'J' 2 (v1, v3), 'G' 1 (v1, v3), 'GS' (v1), 'J' 4, 'GX' (v1, v2).
  { printf '\x24\x00\x01\x00\x02\x00\x00\x00\x03\x00\x01\x00\x00\x00\x00\x00\x00'
    printf '\x07\x04\x03\x03\x00\x00\x06\x00\x02\x01\x00\x02\x02\x00\x08\x03\x00\x01'
    cat "$picture"; } >"$work/$name.show"
  seed picture_show_fuzz "$name" "$work/$name.show"
done
seed input_script_fuzz script "$root/demo/demo.script"

# A headless run of the demo writes the configuration file and a save.
mkdir -p "$work/config" "$work/saves"
"$build/vantor36" --headless --script "$root/demo/demo.script" --config-dir "$work/config" \
  --save-dir "$work/saves" "$game" >/dev/null 2>&1 || true
if [ -f "$work/config/registry.reg" ]; then
  seed registry_format_fuzz registry.reg "$work/config/registry.reg"
  seed registry_file_fuzz registry.reg "$work/config/registry.reg"
fi
for save in "$work"/saves/*; do
  [ -f "$save" ] || continue
  head -c 4096 "$save" >"$work/save-head"
  seed save_store_fuzz "$(basename "$save")-head" "$work/save-head"
done
# string_array_commands_fuzz: each page of fuzz/seeds/string_array_commands.vsa
# as its family's number (M N D F # X), then the bytes after the letter;
# every other one with the array pages in place (top bit).
"$tool" scn asm "$root/fuzz/seeds/string_array_commands.vsa" -o "$work/strings" --pages-dir >/dev/null
families=MNDF#X
for page in "$work"/strings/page*.bin; do
  letter="$(head -c 9 "$page" | tail -c 1)"
  number="${families%%"$letter"*}"
  number="${#number}"
  n="$(basename "$page" .bin)"
  n="${n#page}"
  [ $((10#$n % 2)) -eq 0 ] && number=$((number + 128))
  { printf "\\x$(printf %02x "$number")"; tail -c +10 "$page"; } >"$work/strings/$n.seed"
  seed string_array_commands_fuzz "command-$n" "$work/strings/$n.seed"
done

# draw_commands_fuzz: a 28 × 15 screen of each depth, values near its
# edges and two large ones, and every drawing command once, reading
# the values in turn.
values='\x00\x00\x00\x01\x00\x02\x00\x03\x00\x05\x00\x07\x00\x0a\x00\x0c\x00\x0e\x00\x0f\x00\x10\x00\x14'
values+='\x00\x1b\x00\x1c\x00\x1d\x00\x1e\x00\x20\x00\x28\x00\x40\x00\x7f\x80\x00\xff\xff\x00\x04\x00\x06'
values+='\x00\x08\x00\x09\x00\x0b\x00\x0d\x00\x11\x00\x12\x00\x13\x00\x15'
expressions=(5 6 5 8 5 9 3 7 2 6 6 8 0)
for depth in 0 1 2; do
  file="$work/draw-$depth"
  { printf "\\x$(printf %02x $((depth | 3 << 2 | 2 << 5)))"; printf '%b' "$values"
    at=0
    for form in "${!expressions[@]}"; do
      printf "\\x$(printf %02x "$form")"
      [ "$form" -eq 3 ] && printf '\x01'  # 'CK' kind 1
      for ((k = 0; k < expressions[form]; ++k)); do printf "\\x$(printf %02x $(((at + k) % 32)))"; done
      at=$((at + 3))
    done; } >"$file"
  seed draw_commands_fuzz "screen-$((8 * (depth + 1)))" "$file"
done
du -sh "$corpus"
