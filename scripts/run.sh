#!/usr/bin/env bash
# Starts the tool from its build folder, where the .qm translations lie beside it. Usage:
# run.sh [BUILD_DIR [TOOL_OPTIONS...]], for example `run.sh build --demo`.
set -euo pipefail
build=${1:-build}
shift || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<MSG
No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot be shown.
The tool is built in $build/. To start it on this machine under a virtual X server (make run has
installed xvfb):
    xvfb-run -a make run
or run it from a desktop session (or over ssh -X).
MSG
    exit 2
fi
cd "$build"
exec ./zm_config_tool_qt "$@"
