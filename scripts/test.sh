#!/usr/bin/env bash
# Installs what the game needs, builds it into build/ and runs every test.
# JX_PRESET=asan runs the same suite under AddressSanitizer + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
preset=${JX_PRESET:-release}
# Tests never need a sound card.
export SDL_AUDIODRIVER=dummy
cmake --preset "$preset" -DJX_WERROR=ON >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)" "$@"
