#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays the installed demo
# headless with the installed program, to its end; then opens a window with
# it (SDL's dummy video driver), which loads the installed window backend.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
for file in bin/vantor36 bin/vantor-tool lib/vantor36/vantor36-sdl.so share/man/man6/vantor36.6 share/man/man1/vantor-tool.1 \
            share/applications/vantor36.desktop share/icons/hicolor/scalable/apps/vantor36.svg \
            share/vantor36/demo/ADISK.QRC share/vantor36/demo/demo.script; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
grep -q "^Exec=vantor36 .*/share/vantor36/demo$" "$prefix/share/applications/vantor36.desktop" ||
  { echo "the desktop entry's demo action does not name the installed demo"; exit 1; }
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$prefix/share/applications/vantor36.desktop"
fi
if command -v man > /dev/null; then
  MANWIDTH=80 man -l "$prefix/share/man/man6/vantor36.6" 2>&1 | grep -q "GAME_DIR" ||
    { echo "the manual page does not format"; exit 1; }
fi
demo="$prefix/share/vantor36/demo"
state="$prefix/state.json"
"$prefix/bin/vantor36" --headless --config-dir "$prefix/config" --script "$demo/demo.script" \
  --state-out "$state" "$demo" 2> /dev/null
grep -q '"reason": *"quit"' "$state" || { echo "the installed demo did not play to its end:"; head -c 300 "$state"; exit 1; }
# The program maps no window, dialog or synthesizer library of its own; the
# module brings them, and defines none of the program's own symbols again
# (each global of the platform layer exists once per process).
if ldd "$prefix/bin/vantor36" | grep -E -q 'libSDL2|libfluidsynth|imgui'; then
  echo "the program links the window backend's libraries itself:"; ldd "$prefix/bin/vantor36"; exit 1
fi
# Libraries a run may never need are opened when first used: libsndfile
# with the first CD track, FreeType and fontconfig with the first face,
# FluidSynth with the first synthesizer.
if ldd "$prefix/bin/vantor36" | grep -E -q 'libsndfile|libfreetype|libfontconfig'; then
  echo "the program links libsndfile, FreeType or fontconfig at start-up:"; ldd "$prefix/bin/vantor36"; exit 1
fi
if ldd "$prefix/lib/vantor36/vantor36-sdl.so" | grep -q 'libfluidsynth'; then
  echo "the window backend links FluidSynth at start-up:"; ldd "$prefix/lib/vantor36/vantor36-sdl.so"; exit 1
fi
strong() { nm -D --defined-only "$1" | awk '$2 ~ /^[TDBR]$/ && $3 !~ /^(__bss_start|_edata|_end)$/ { print $3 }' | sort -u; }
twice="$(comm -12 <(strong "$prefix/bin/vantor36") <(strong "$prefix/lib/vantor36/vantor36-sdl.so"))"
[ -z "$twice" ] || { echo "defined in both the program and its module:"; echo "$twice" | c++filt | head; exit 1; }
window_state="$prefix/window-state.json"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$prefix" "$prefix/bin/vantor36" \
  --config-dir "$prefix/config" --max-steps 2000 --max-time 3000 --state-out "$window_state" "$demo" 2> "$prefix/window.err" ||
  { echo "the installed program did not run the demo in a window:"; cat "$prefix/window.err"; exit 1; }
grep -E -q '"reason": *"max-(steps|time)"' "$window_state" ||
  { echo "the window run did not end as asked:"; head -c 300 "$window_state"; cat "$prefix/window.err"; exit 1; }
# Without its module, or with a damaged one, a window run says which file
# it is and why, and ends as a start-up failure; a module in the current
# folder is never used in its place.
module="$prefix/lib/vantor36/vantor36-sdl.so"
cp "$module" "$prefix/module.keep"
no_window() {  # WHAT: the window run fails with that reason, headless still runs
  rm -f "$window_state"
  if (cd "$prefix/planted" && SDL_VIDEODRIVER=dummy "$prefix/bin/vantor36" --config-dir "$prefix/config" \
        --state-out "$window_state" "$demo" 2> "$prefix/window.err"); then
    echo "a window run without a usable module ($1) did not fail"; exit 1
  fi
  grep -q "the window backend cannot be loaded: $module: .*$1.*; --headless runs without it" "$prefix/window.err" ||
    { echo "the error does not name the module and why ($1):"; cat "$prefix/window.err"; exit 1; }
  grep -q '"reason":"init-failed"' "$window_state" || { echo "no init-failed end state ($1)"; exit 1; }
  "$prefix/bin/vantor36" --headless --config-dir "$prefix/config" --max-steps 10 "$demo" 2> /dev/null ||
    { echo "headless does not run without the module ($1)"; exit 1; }
}
mkdir "$prefix/planted"
cp "$prefix/module.keep" "$prefix/planted/vantor36-sdl.so"
rm "$module"
no_window "no such file"
head -c 1000 "$prefix/module.keep" > "$module"
no_window "cut short"
echo "not a library" > "$module"
no_window "no ELF header"
cp "$prefix/module.keep" "$module"
# Into a file first: grep -q stops reading at the first match, and the
# rest of the catalogue would then go to a closed pipe.
"$prefix/bin/vantor-tool" text extract "$demo" > "$prefix/demo.po" && grep -q msgctxt "$prefix/demo.po" ||
  { echo "the installed vantor-tool does not run"; exit 1; }
echo "installed and played"
