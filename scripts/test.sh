#!/usr/bin/env bash
# The project's test command: installs dependencies, configures, builds and runs every test.
# Usage: scripts/test.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

# Fast checks that need no build: the layers include only downwards.
bash "$root/scripts/check-layers.sh"

bash "$root/scripts/bootstrap.sh"

jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
# Tests that talk to the keyring run inside a private D-Bus session with an unlocked keyring.
exec bash "$root/scripts/test-session.sh" ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
