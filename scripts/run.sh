#!/usr/bin/env bash
# Sets up, builds and runs Brindlow on this machine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" --run "$here/build" -DBRINDLOW_TESTS=OFF -DBRINDLOW_BENCH=OFF

# Without a Windows directory of the user's own, watch the machine's first swap file from a
# scratch one, so a first run shows something; the user's folders are left as they are.
default_windows=${XDG_CONFIG_HOME:-$HOME/.config}/brindlow
if [ -z "${BRINDLOW_WINDOWS:-}" ] && [ ! -d "$default_windows" ]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/brindlow-windows.XXXXXX")
  swap=$(awk 'NR > 1 && $2 == "file" { print $1; exit }' /proc/swaps 2>/dev/null || true)
  if [ -n "$swap" ]; then
    ln -s "$swap" "$scratch/win386.swp"
    echo "run.sh: no $default_windows; watching $swap from $scratch" >&2
  else
    echo "run.sh: no $default_windows and no swap file on this machine; Brindlow will show 0 %" >&2
  fi
  export BRINDLOW_WINDOWS=$scratch
fi
exec "$here/build/app/brindlow"
