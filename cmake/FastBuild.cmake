# What keeps the build fast as the code grows, applied to every library, test program and benchmark through
# quarvel_library, quarvel_test and quarvel_benchmark (cmake/Quarvel.cmake), so new packages get it as well.
# The README's test section has the measurements behind each choice.
#
# - ccache keyed relative to the checkout, set in the compiler launcher itself, so that any build of any clone
#   (the Makefile's, a bare `cmake --build`, CI's fresh clone in another folder) shares the objects.
# - Unity build: each package's sources compiled in batches (QUARVEL_UNITY), the largest saving.
# - SDL's CPU-feature header no longer pulls every x86 intrinsics header into each file that includes SDL.h.
# - Debug information only where it is read (QUARVEL_DEBUG_INFO; the Makefile sets it per build).
# - Test sources that hold no absolute path, so a fresh clone's test objects are cache hits.
# - Precompiled headers (QUARVEL_PCH, on in both of the Makefile's builds) of the standard library, GoogleTest
#   and, with clang, the JSON library; with GCC for the test programs only. A precompiled header holds the
#   paths of the checkout it was made in, so it is made by each build and the compiler cache hashes a checksum
#   of its inputs in its place (cmake/pch/Launcher.sh).

option(QUARVEL_PCH "Precompiled headers for the standard library, GoogleTest and, with clang, the JSON library" OFF)
set(QUARVEL_DEBUG_INFO "full" CACHE STRING "Debug information: none, lines (line tables: enough for the \
sanitizers' reports) or full")
set_property(CACHE QUARVEL_DEBUG_INFO PROPERTY STRINGS none lines full)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Paths are hashed relative to the checkout and the compiling folder is left out, so clones share objects;
  # the sloppiness lets precompiled headers (and the files that use them) be cached, and a precompiled
  # header is hashed through the checksum beside it (see quarvel_make_pch_targets).
  set(QUARVEL_CCACHE_ENV env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=true
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" CCACHE_PCH_EXTSUM=true)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QUARVEL_CCACHE_ENV} "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${QUARVEL_CCACHE_ENV} "${CCACHE_PROGRAM}")
endif()

# SDL_cpuinfo.h includes immintrin.h (some 55,000 lines) unless told not to; nothing here uses SDL's intrinsics.
add_compile_definitions(SDL_DISABLE_IMMINTRIN_H SDL_DISABLE_MMINTRIN_H SDL_DISABLE_XMMINTRIN_H
                        SDL_DISABLE_EMMINTRIN_H SDL_DISABLE_PMMINTRIN_H)
if(QUARVEL_PCH)
  # SDL, SDL_mixer and pango give their users these macros and -pthread, which the C library's headers read. A
  # precompiled header serves only files compiled with the same such macros, so every C++ file gets them.
  add_compile_definitions($<$<COMPILE_LANGUAGE:CXX>:_REENTRANT> $<$<COMPILE_LANGUAGE:CXX>:_DEFAULT_SOURCE>
                          $<$<COMPILE_LANGUAGE:CXX>:_XOPEN_SOURCE=600>)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-pthread>)
  # clang loads the precompiled header alone: CMake would also include the header it was made from by its
  # absolute path, which the compiler cache cannot make relative (it is passed through -Xclang) and which adds
  # nothing the precompiled header does not hold.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
  endif()
endif()

# Later -g options win over the -g of the build type.
if(QUARVEL_DEBUG_INFO STREQUAL "none")
  add_compile_options(-g0)
elseif(QUARVEL_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
endif()

# The headers nearly every file includes, each weighing thousands of lines once the standard library's C++20
# parts are in. Only headers that change with the system's compiler and packages, never the project's own
# (a change to a precompiled header rebuilds every file of the build).
set(QUARVEL_PCH_HEADERS
    <algorithm> <array> <cmath> <cstdint> <cstring> <deque> <functional> <iomanip> <limits> <map> <memory>
    <optional> <set> <sstream> <string> <string_view> <unordered_map> <unordered_set> <utility> <variant>
    <vector>)
# The JSON library (read by some 60% of the units) only where clang compiles: GCC's precompiled form of it loads
# no faster than its text.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND QUARVEL_PCH_HEADERS <nlohmann/json.hpp>)
endif()
# Test programs also get the declaration behind QUARVEL_FIXTURES (without the precompiled header, as a forced
# include).
set(QUARVEL_TEST_PCH_HEADERS ${QUARVEL_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h> <support/FixturesDir.h>)

# The two targets that own the precompiled headers, made once at the top of the build tree so that their
# paths (part of every compile line) do not depend on which folders exist.
function(quarvel_make_pch_targets)
  if(NOT QUARVEL_PCH)
    return()
  endif()
  # With GCC only the test programs use one: the program's own code, at -O2, gains little from it (a batch of
  # the trigger package compiled in 12.1 instead of 13.0 CPU-seconds), and GCC 12 then reports bounds it
  # wrongly sees overrun inside std::string's operator+ (-Warray-bounds, in platform/script/Lexer.cpp).
  set(owners quarvel_test_pch)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(APPEND owners quarvel_pch)
  endif()
  foreach(owner ${owners})
    add_library(${owner} OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch/Empty.cpp")
    quarvel_warnings(${owner})
  endforeach()
  if(TARGET quarvel_pch)
    target_precompile_headers(quarvel_pch PRIVATE ${QUARVEL_PCH_HEADERS})
  endif()
  target_link_libraries(quarvel_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_include_directories(quarvel_test_pch PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_precompile_headers(quarvel_test_pch PRIVATE ${QUARVEL_TEST_PCH_HEADERS})
  # A precompiled header holds the checkout's absolute paths: it is made afresh by each build and hashed by the
  # compiler cache through a checksum of its inputs (cmake/pch/Launcher.sh), so that the files using it are
  # hits in every clone.
  if(QUARVEL_CCACHE_ENV)
    set_target_properties(${owners} PROPERTIES CXX_COMPILER_LAUNCHER
      "${QUARVEL_CCACHE_ENV};bash;${PROJECT_SOURCE_DIR}/cmake/pch/Launcher.sh;${PROJECT_SOURCE_DIR};${CCACHE_PROGRAM}")
  endif()
  # A precompiled header serves only files compiled with the same optimisation.
  if(QUARVEL_TEST_OPT)
    target_compile_options(quarvel_test_pch PRIVATE ${QUARVEL_TEST_OPT})
  endif()
endfunction()

# kind: library (libraries and benchmarks) or test.
function(quarvel_use_pch target kind)
  if(NOT QUARVEL_PCH)
    if(kind STREQUAL "test")
      target_compile_options(${target} PRIVATE -include support/FixturesDir.h)
    endif()
    return()
  endif()
  if(kind STREQUAL "test")
    target_precompile_headers(${target} REUSE_FROM quarvel_test_pch)
  elseif(TARGET quarvel_pch)
    target_precompile_headers(${target} REUSE_FROM quarvel_pch)
  else()
    return()
  endif()
  # A file whose flags differ from the owner's compiles without the header, slower but right: say so, but do
  # not fail the -Werror build for it.
  target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
endfunction()

# Unity build: a package's sources are compiled in batches, each batch one generated file that includes them,
# so the headers they share are read and their templates instantiated once per batch instead of once per file.
# About half of a batch's compile time is this fixed part, so a batch is closed by the size of its sources (the
# part that grows with the code) rather than by their number: up to QUARVEL_UNITY_BYTES of source, which keeps
# the largest batch (and its compiler's memory) no larger than the largest batch of 8 files was.
# Names at file scope (anonymous namespaces, statics, using-directives, macros) must then be unique among the
# .cpp files of a folder. A file that cannot be batched says so in a line of its own:
#     // quarvel: compiled alone
# (the Makefile's targets re-run CMake, which picks up the marker).
# The optimisation of the test programs' own sources, after the build type's (the sanitizer build compiles them
# at -O0 in less than half the time -O1 takes; the code they test keeps the build's optimisation).
set(QUARVEL_TEST_OPT "" CACHE STRING "Extra optimisation flag for the test programs' own sources, such as -O0")

option(QUARVEL_UNITY "Compile each package's sources in batches" ON)
set(QUARVEL_UNITY_BYTES 100000 CACHE STRING "Bytes of source per batch of the unity build (about 2,800 lines)")
set(QUARVEL_UNITY_BATCH 32 CACHE STRING "Most sources per batch of the unity build")

# Sets <out> to what to compile for <target> in place of the given sources.
function(quarvel_unity_sources target out)
  set(sources ${ARGN})
  list(LENGTH sources count)
  if(NOT QUARVEL_UNITY OR count LESS 2)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  list(SORT sources)
  set(result)
  set(batch)
  set(bytes 0)
  set(index 0)
  foreach(src IN LISTS sources)
    file(STRINGS "${src}" alone REGEX "^// quarvel: compiled alone" LIMIT_COUNT 1)
    if(alone)
      list(APPEND result "${src}")
      continue()
    endif()
    file(SIZE "${src}" size)
    list(LENGTH batch files)
    math(EXPR after "${bytes} + ${size}")
    if(files GREATER 0 AND (after GREATER QUARVEL_UNITY_BYTES OR files EQUAL QUARVEL_UNITY_BATCH))
      quarvel_close_batch(${target} ${index} result ${batch})
      math(EXPR index "${index} + 1")
      set(batch)
      set(after ${size})
    endif()
    list(APPEND batch "${src}")
    set(bytes ${after})
  endforeach()
  quarvel_close_batch(${target} ${index} result ${batch})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Appends to list <result> what compiles the given sources: the one source itself, or a batch file of them.
macro(quarvel_close_batch target index result)
  set(members ${ARGN})
  list(LENGTH members members_count)
  if(members_count EQUAL 1)
    list(APPEND ${result} ${members})
  elseif(members_count GREATER 1)
    quarvel_write_batch(${target} ${index} batch_file ${members})
    list(APPEND ${result} "${batch_file}")
  endif()
endmacro()

# The compile options a target of batched sources needs (call after making the target).
function(quarvel_unity_options target)
  list(LENGTH ARGN count)
  if(NOT QUARVEL_UNITY OR count LESS 2)
    return()
  endif()
  # The batch files name the sources relative to their folder (no absolute path, so the compiler cache serves
  # every clone); a file included from a batch is not the main file, for which GCC would warn about types in
  # anonymous namespaces (clang has no such warning).
  target_compile_options(${target} PRIVATE -iquote "${CMAKE_CURRENT_SOURCE_DIR}"
                         $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# Writes batch <index> of <target> (only when its text changes, so an unchanged batch is not rebuilt).
function(quarvel_write_batch target index out)
  set(text "// Generated by cmake/FastBuild.cmake: one batch of the unity build of ${target}.\n")
  foreach(src IN LISTS ARGN)
    file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}" "${src}")
    string(APPEND text "#include \"${rel}\"\n")
  endforeach()
  set(file "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp")
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}")
  set(${out} "${file}" PARENT_SCOPE)
endfunction()
