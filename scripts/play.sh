#!/usr/bin/env bash
# Installs what the game needs, builds it into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
exec ./build/app/jiangxin "$@"
