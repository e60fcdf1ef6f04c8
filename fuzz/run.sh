#!/bin/sh
# Builds the fuzz programs with clang and runs each for SECONDS seconds (default 60) on a copy of its seed
# corpus. Every program runs even when an earlier one found something; the input that shows a crash, leak,
# sanitizer report or time-out is kept in build-fuzz/findings-<corpus>/, and the script then exits non-zero.
# Usage: fuzz/run.sh [seconds] [build-dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-"$root/build-fuzz"}
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
# The graph, class and record programs run in a headless application; what the system libraries keep until exit
# is suppressed as in the sanitizer test build.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
found=""
# program:corpus folder
for pair in fuzz_script:script fuzz_serial:serial quarvel_fuzzer:behavior fuzz_entityclass:entityclass \
    fuzz_world:game; do
    program=${pair%%:*}
    name=${pair##*:}
    corpus="$build/corpus-$name"
    mkdir -p "$corpus"
    cp "$root/fuzz/corpus/$name/"* "$corpus/"
    if [ "$name" = behavior ]; then
        # The game's own graphs seed the behaviour corpus too.
        for graph in "$root"/games/marrowdune/classes/*/behavior.json; do
            if [ -f "$graph" ]; then cp "$graph" "$corpus/marrowdune-$(basename "$(dirname "$graph")").json"; fi
        done
    fi
    findings="$build/findings-$name"
    mkdir -p "$findings"
    echo "$program: $seconds s"
    if ! (cd "$build" && "./$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus"); then
        found="$found $program"
    fi
done
if [ -n "$found" ]; then
    echo "found something:$found (inputs in $build/findings-*)"
    exit 1
fi
echo "nothing found"
