#!/usr/bin/env bash
# Checks a built .deb: its control fields, its file list, and that the launcher starts the tool in the
# user's data folder. Usage: check-deb.sh PACKAGE.deb
set -euo pipefail
deb=${1:?usage: check-deb.sh PACKAGE.deb}
fail=0
bad() {
    echo "FAIL: $*" >&2
    fail=1
}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zm-config-tool ] || bad "Package is '$(field Package)'"
[ -n "$(field Version)" ] || bad "no Version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || bad "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || bad "no Maintainer"
[ -n "$(field Description)" ] || bad "no Description"
depends=$(field Depends)
for lib in libqt5widgets5 libqt5charts5 libqt5serialport5 libhidapi-hidraw0 qt5-style-plugins libqt5sql5 \
    libqt5sql5-sqlite libqt5printsupport5; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || bad "Depends lacks $lib: $depends"
done

list=$(dpkg-deb -c "$deb")
expect() { # mode prefix, path
    grep -Eq "^$1[^ ]* root/root .* \./$2\$" <<<"$list" || bad "missing $1 ./$2"
}
expect -rwxr-xr-x usr/bin/zm-config-tool
expect -rwxr-xr-x usr/lib/zm-config-tool/zm_config_tool_qt
expect -rwxr-xr-x usr/bin/lls_sensor_sim
expect -rw-r--r-- usr/share/zm-config-tool/zm_config_tool_qt_ru.qm
expect -rw-r--r-- usr/share/zm-config-tool/zm_config_tool_qt_en.qm
expect -rw-r--r-- usr/share/applications/zm-config-tool.desktop
expect -rw-r--r-- usr/share/icons/hicolor/scalable/apps/zm-config-tool.svg
expect -rw-r--r-- usr/lib/udev/rules.d/70-zm-adapter.rules
expect -rw-r--r-- usr/share/doc/zm-config-tool/copyright
# Nothing of the build itself: no tests, benchmarks, static libraries or headers.
if grep -Eq '/test_|/bench_|\.a$|\.h$|/include/' <<<"$list"; then
    bad "build files in the package: $(grep -E '/test_|/bench_|\.a$|\.h$|/include/' <<<"$list" | head -3)"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
desktop=$tmp/root/usr/share/applications/zm-config-tool.desktop
grep -qx 'Exec=zm-config-tool' "$desktop" || bad "desktop entry does not start the launcher"
grep -qx 'Icon=zm-config-tool' "$desktop" || bad "desktop entry names another icon"
grep -Eqx 'Actions=(.*;)?Demo;?' "$desktop" || bad "desktop entry has no Demo action"
grep -qx 'Exec=zm-config-tool --demo' "$desktop" || bad "the Demo action does not start the demo"
grep -q 'SUBSYSTEM=="hidraw"' "$tmp/root/usr/lib/udev/rules.d/70-zm-adapter.rules" || bad "udev rule is not the adapter's"

# The launcher, run from the unpacked tree: it must create the data folder, put the translations there and
# start the tool in it (the tool writes its log there at once). The tool runs until it is stopped; a loaded
# machine gets half a minute to start it. Then once more as the Demo action starts it: the log must say the
# demo runs.
data=$tmp/data
log=$data/zm-config-tool/zm.config.tool.log
launch() { # pattern the log must come to hold, launcher options...
    local pattern=$1 pid rc
    shift
    XDG_DATA_HOME=$data QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
        "$tmp/root/usr/bin/zm-config-tool" "$@" >"$tmp/launcher.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
        [ -s "$log" ] && grep -q -- "$pattern" "$log" && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 $pid 2>/dev/null; then
        kill -TERM $pid
        wait $pid || true
    else
        wait $pid && rc=0 || rc=$?
        bad "the tool ended by itself (exit $rc): $(tail -5 "$tmp/launcher.log")"
    fi
}
launch ''
for f in zm_config_tool_qt_ru.qm zm_config_tool_qt_en.qm; do
    [ -L "$data/zm-config-tool/$f" ] && [ -e "$data/zm-config-tool/$f" ] || bad "no $f in the data folder"
done
[ -s "$log" ] || bad "the tool did not start in the data folder"
launch 'Демо' --demo
grep -q 'Демо' "$log" || bad "the tool started with --demo does not say it runs the demo"

[ $fail -eq 0 ] && echo "package OK: $deb"
exit $fail
