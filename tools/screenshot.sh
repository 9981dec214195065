#!/usr/bin/env bash
# Saves a picture of an X display (the whole screen, or one window by id) as PNG, for looking at what the driver drew.
# Usage: tools/screenshot.sh OUTPUT.png [WINDOW_ID]   (uses $DISPLAY)
set -euo pipefail
out=${1:?usage: $0 OUTPUT.png [WINDOW_ID]}
window=${2:-root}
if command -v import >/dev/null; then
  import -window "$window" "$out"
else
  xwd -silent $([ "$window" = root ] && echo -root || echo -id "$window") | convert xwd:- "$out"
fi
