#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays the installed demo
# headless with the installed program, to its end.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
for file in bin/vantor36 bin/vantor-tool share/man/man6/vantor36.6 share/man/man1/vantor-tool.1 \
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
# Into a file first: grep -q stops reading at the first match, and the
# rest of the catalogue would then go to a closed pipe.
"$prefix/bin/vantor-tool" text extract "$demo" > "$prefix/demo.po" && grep -q msgctxt "$prefix/demo.po" ||
  { echo "the installed vantor-tool does not run"; exit 1; }
echo "installed and played"
