#!/usr/bin/env bash
# Sets up, builds and runs Brindlow on this machine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" --run "$here/build" -DBRINDLOW_TESTS=OFF -DBRINDLOW_BENCH=OFF

# Without a Windows directory of the user's own, show the swap in use as the swap file from a
# scratch one, so a first run shows something; the user's folders are left as they are.
default_windows=${XDG_CONFIG_HOME:-$HOME/.config}/brindlow
if [ -z "${BRINDLOW_WINDOWS:-}" ] && [ ! -d "$default_windows" ]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/brindlow-windows.XXXXXX")
  export BRINDLOW_SWAP=${BRINDLOW_SWAP:-in-use}
  swap_total=$(awk '$1 == "SwapTotal:" { print $2; exit }' /proc/meminfo 2>/dev/null || true)
  if [ "$BRINDLOW_SWAP" != in-use ]; then
    echo "run.sh: no $default_windows; with BRINDLOW_SWAP=$BRINDLOW_SWAP, Brindlow watches the empty $scratch" >&2
  elif [ "${swap_total:-0}" = 0 ]; then
    echo "run.sh: no $default_windows and no swap on this machine; Brindlow will show 0.0 MB (0 %)" >&2
  else
    echo "run.sh: no $default_windows; showing the swap in use (of ${swap_total} kB) from $scratch" >&2
  fi
  export BRINDLOW_WINDOWS=$scratch
fi
exec "$here/build/launcher/brindlow"
