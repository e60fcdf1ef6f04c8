#!/usr/bin/env bash
# Compiler launcher of the targets that own a precompiled header (cmake/FastBuild.cmake):
#     Launcher.sh <checkout> <ccache or ""> <compiler> <arguments>...
# Other compiles go to the compiler cache as usual. A precompiled header is made by the compiler itself, never
# taken from the cache: it holds the absolute paths of the checkout it was made in (clang checks them when it
# loads the header), so another clone's copy would not serve here. Beside it goes <header>.sum, a checksum of
# what went into it: the compiler's identity, its arguments and the preprocessed header with its macros, with
# the checkout's path replaced. The compiler cache hashes that file in place of the header
# (pch_external_checksum), so the files that use the header are hits for every clone, and a change to anything
# the header holds gives new objects. The sum is removed before the header is made and written only once it is
# made, so an old sum never stands beside a new header (without a sum the cache hashes the header itself:
# misses, never wrong hits).
set -euo pipefail

root=$1
ccache=$2
shift 2

# A precompiled header is what the compile writes: clang's .pch, GCC's .gch.
output=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[i]}" = -o ]; then
    output=${args[i + 1]}
  fi
done

if [[ "$output" != *.pch && "$output" != *.gch ]]; then
  if [ -n "$ccache" ]; then
    exec "$ccache" "$@"
  fi
  exec "$@"
fi

rm -f "$output.sum"
"$@"

# The same compile, preprocessed only: without the pch and dependency outputs, macros kept, warnings off.
pre=()
skip=0
for ((i = 1; i < ${#args[@]}; i++)); do
  a=${args[i]}
  if ((skip > 0)); then
    skip=$((skip - 1))
    continue
  fi
  case "$a" in
    -Xclang)
      if [ "${args[i + 1]:-}" = -emit-pch ]; then
        skip=1
        continue
      fi
      ;;
    -o | -MF | -MT | -MQ)
      skip=1
      continue
      ;;
    -c | -MD | -MMD) continue ;;
  esac
  pre+=("$a")
done

tmp="$output.sum.tmp"
{
  "${args[0]}" --version
  printf '%s\n' "${args[@]:1}"
  "${args[0]}" "${pre[@]}" -E -dD -w -o -
} | sed "s/$(printf '%s' "$root" | sed 's/[][\\.*^$/]/\\&/g')/@checkout@/g" | sha256sum >"$tmp"
mv -f "$tmp" "$output.sum"
