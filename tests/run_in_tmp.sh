#!/usr/bin/env bash
# Runs one test program in a fresh, empty working directory (INI and logs land there).
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/zmtest.XXXXXX")
cd "$dir" || exit 1
"$@"
rc=$?
cd / && rm -rf "$dir"
exit $rc
