#!/bin/sh
# Builds the fuzz programs with clang and runs each for SECONDS seconds (default 60) on a copy of its seed
# corpus. Exits non-zero when a program finds a crash, leak, sanitizer report or time-out.
# Usage: fuzz/run.sh [seconds] [build-dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-"$root/build-fuzz"}
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
for target in script serial; do
    corpus="$build/corpus-$target"
    mkdir -p "$corpus"
    cp "$root/fuzz/corpus/$target/"* "$corpus/"
    echo "fuzz_$target: $seconds s"
    (cd "$build" && "./fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus")
done
