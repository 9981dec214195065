#!/usr/bin/env bash
# Sets up, builds and runs Brindlow on this machine; its arguments go to brindlow.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" --run "$here/build" -DBRINDLOW_TESTS=OFF -DBRINDLOW_BENCH=OFF
# Without a Windows directory of the user's own, brindlow shows the swap in use from one it holds
# in memory, and says so.
exec "$here/build/launcher/brindlow" "$@"
