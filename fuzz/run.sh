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
# As in the sanitizer test build (cmake/Quarvel.cmake): the GL libraries SDL opens and closes with every context
# leave caches that the leak check can only call "<unknown module>"; loaded at start, they stay for the process.
arch=$(gcc -dumpmachine 2>/dev/null || echo x86_64-linux-gnu)
gl=""
for lib in libGLdispatch.so.0 libEGL.so.1 libEGL_mesa.so.0 libGL.so.1 libGLX.so.0 dri/swrast_dri.so; do
    for dir in "/lib/$arch" "/usr/lib/$arch"; do
        if [ -f "$dir/$lib" ]; then
            gl="$gl${gl:+:}$dir/$lib"
            break
        fi
    done
done
found=""
# program:corpus folder
for pair in fuzz_script:script fuzz_serial:serial fuzz_peer:peer quarvel_fuzzer:behavior \
    fuzz_entityclass:entityclass fuzz_world:game; do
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
    dict=""
    if [ -f "$root/fuzz/dict/$name.dict" ]; then dict="-dict=$root/fuzz/dict/$name.dict"; fi
    echo "$program: $seconds s"
    if ! (cd "$build" && env ${gl:+LD_PRELOAD="$gl"} "./$program" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" $dict "$corpus"); then
        found="$found $program"
    fi
done
if [ -n "$found" ]; then
    echo "found something:$found (inputs in $build/findings-*)"
    exit 1
fi
echo "nothing found"
