#!/usr/bin/env bash
# Makes docs/screenshots/<form>.png again (after a change to a form): the tool's demo on the offscreen
# platform, every form opened in turn. Usage: screenshots.sh [BUILD_DIR] (default build/, configured when
# it is not yet).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target demo_screenshots
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$build/demo_screenshots" docs/screenshots
