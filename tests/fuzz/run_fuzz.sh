#!/usr/bin/env bash
# Runs each fuzz target of a ZM_FUZZ build for a number of seconds, one after the other, and prints its
# executions per second and in total. The committed seeds are read, never written: new inputs go to a
# working corpus in the build folder. A crash, a leak, a broken promise or an input that hangs is saved
# under <build>/crashes/ and fails the run; copy it into corpus/<target>/ once the decoder is fixed.
# Usage: run_fuzz.sh BUILD_DIR [SECONDS]   (FUZZ_TARGETS="lls_framer modbus_reply" runs only those)
set -u
build=$(cd "$1" && pwd)
seconds=${2:-60}
src=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/fuzz-corpus" "$build/crashes" "$build/fuzz-logs"

failed=()
ran=0
printf '%-18s %10s %14s  %s\n' target exec/s executions result
for bin in "$build"/tests/fuzz/fuzz_*; do
    [ -f "$bin" ] && [ -x "$bin" ] || continue
    target=$(basename "$bin")
    name=${target#fuzz_}
    if [ -n "${FUZZ_TARGETS:-}" ] && ! [[ " $FUZZ_TARGETS " == *" $name "* ]]; then
        continue
    fi
    work="$build/fuzz-corpus/$name"
    log="$build/fuzz-logs/$name.log"
    mkdir -p "$work"
    args=("$work")
    [ -d "$src/corpus/$name" ] && args+=("$src/corpus/$name")
    [ -f "$src/dict/$name.dict" ] && args+=("-dict=$src/dict/$name.dict")
    # No record here is longer than a kilobyte; the targets that take streams cut them shorter still.
    "$bin" "${args[@]}" -max_total_time="$seconds" -max_len=1024 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$name-" >"$log" 2>&1
    rc=$?
    ran=$((ran + 1))
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    if [ $rc -eq 0 ]; then
        result=clean
    else
        result="FAILED (exit $rc), see $log"
        failed+=("$name")
    fi
    printf '%-18s %10s %14s  %s\n' "$name" "${rate:-?}" "${execs:-?}" "$result"
done

if [ $ran -eq 0 ]; then
    echo "no fuzz targets found in $build/tests/fuzz" >&2
    exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets that failed: ${failed[*]}; inputs saved in $build/crashes/" >&2
    exit 1
fi
