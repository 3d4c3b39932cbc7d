#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, only when one is missing.
set -euo pipefail
pkgs=(
    build-essential cmake ninja-build pkg-config ccache
    qtbase5-dev qttools5-dev qttools5-dev-tools libqt5serialport5-dev qt5-style-plugins
    libhidapi-dev libspdlog-dev libfmt-dev
    libqt5charts5-dev
    libmodbus-dev
    libqt5sql5-sqlite libqt5sql5-psql
    xvfb xauth
    qttranslations5-l10n
)
# `install-deps.sh fuzz` (from `make fuzz`) adds clang and its libFuzzer runtime; the test build and its
# corpus replay need neither.
if [ "${1:-}" = fuzz ]; then
    pkgs+=(clang libclang-rt-14-dev)
fi
# `install-deps.sh test` (from `make test`) adds the PostgreSQL server whose throw-away cluster the journal's
# test starts; a desk that only runs the tool needs the client driver above, not a server of its own.
if [ "${1:-}" = test ]; then
    pkgs+=(postgresql postgresql-common)
fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
