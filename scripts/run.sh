#!/usr/bin/env bash
# Sets up, builds and runs Brindlow on this machine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build" -DBRINDLOW_TESTS=OFF -DBRINDLOW_BENCH=OFF
exec "$here/build/app/brindlow"
