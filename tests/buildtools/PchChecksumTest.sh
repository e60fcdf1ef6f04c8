#!/usr/bin/env bash
# The checksum the precompiled header's launcher writes beside the header (cmake/pch/Launcher.sh), which the
# compiler cache hashes in the header's place: the same for two checkouts in different folders, new when a
# header inside it changes, and never left beside a header whose compile failed.
#     PchChecksumTest.sh <Launcher.sh> <C++ compiler>
set -euo pipefail
launcher=$(realpath "$1")
compiler=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

if "$compiler" --version | grep -qi clang; then
  ext=pch
else
  ext=gch
fi

# A checkout: a header of its own and the header to precompile, which includes it and a standard header.
make_checkout() {
  mkdir -p "$1/inc" "$1/out"
  printf '#pragma once\ninline int probe() { return 1; }\n' >"$1/inc/probe.h"
  printf '#include <vector>\n#include "probe.h"\n' >"$1/out/pch.hxx"
  : >"$1/out/pch.hxx.cxx"
}

# Makes the precompiled header of a checkout as CMake's compile line does.
make_pch() {
  local root=$1
  local create=(-x c++-header -include "$root/out/pch.hxx")
  if [ "$ext" = pch ]; then
    create=(-Xclang -emit-pch -Xclang -include -Xclang "$root/out/pch.hxx" -x c++-header)
  fi
  (cd "$root/out" && bash "$launcher" "$root" "" "$compiler" -I"$root/inc" -std=c++20 "${create[@]}" \
    -MD -MT pch.hxx.$ext -MF pch.hxx.$ext.d -o pch.hxx.$ext -c "$root/out/pch.hxx.cxx") 2>/dev/null
}

sum_of() {
  cat "$1/out/pch.hxx.$ext.sum"
}

make_checkout "$work/first"
make_checkout "$work/second clone"
make_pch "$work/first" || fail "the first checkout's header was not made"
make_pch "$work/second clone" || fail "the second checkout's header was not made"
[ -s "$work/first/out/pch.hxx.$ext" ] || fail "no precompiled header"
[ "$(sum_of "$work/first")" = "$(sum_of "$work/second clone")" ] ||
  fail "two checkouts of the same files in different folders have different checksums"

# A change to a header inside the precompiled one gives a new checksum.
before=$(sum_of "$work/second clone")
printf '#pragma once\ninline int probe() { return 2; }\n' >"$work/second clone/inc/probe.h"
make_pch "$work/second clone" || fail "the changed header was not made"
[ "$(sum_of "$work/second clone")" != "$before" ] || fail "a changed header kept its checksum"

# A failed compile leaves no checksum behind: the compiler cache then hashes the header itself.
printf '#pragma once\ninline int probe( { return 3; }\n' >"$work/second clone/inc/probe.h"
if make_pch "$work/second clone"; then
  fail "a header that does not compile was made"
fi
[ ! -e "$work/second clone/out/pch.hxx.$ext.sum" ] || fail "a checksum stayed beside a header whose compile failed"
echo "passed ($ext)"
