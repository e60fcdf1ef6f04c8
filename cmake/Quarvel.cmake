# Helpers that give every library, test program and benchmark of the project the same shape.
#
#   quarvel_library(<name> [DEPS <targets>...])
#       A static library of every .cpp in the calling folder; includes are rooted at src/.
#   quarvel_test(<name> [DEPS <targets>...])
#       A GoogleTest program of every .cpp in the calling folder, each test registered with CTest; tests run headless.
#   quarvel_benchmark(<name> SOURCES <files>... [DEPS <targets>...])

set(QUARVEL_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/src")
set(QUARVEL_FIXTURES "${PROJECT_SOURCE_DIR}/tests/fixtures")

function(quarvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(QUARVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(QUARVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # GCC's flow analysis reports uninitialised reads inside the standard library's optional and string under the
  # sanitizers' instrumentation that the plain build does not see; the plain build keeps the warning.
  add_compile_options(-Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
  set(QUARVEL_VALIDATE ON)
endif()
if(QUARVEL_VALIDATE)
  add_compile_definitions(QUARVEL_VALIDATE=1)
endif()

function(quarvel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    # Headers only (or a package that is still being written): an interface library keeps its users linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${QUARVEL_SOURCE_ROOT}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${QUARVEL_SOURCE_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  quarvel_warnings(${name})
endfunction()


function(quarvel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE QUARVEL_FIXTURES="${QUARVEL_FIXTURES}")
  quarvel_warnings(${name})
  # Discovery at test time passes the properties on as a flat list, so only one environment entry survives
  # it: the video driver. The Makefile's test targets set the whole test environment (TEST_ENV).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen" TIMEOUT 300)
endfunction()

function(quarvel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Link benchmark_main only when the program brings no main of its own (see bench/support/RatioMain.h).
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench")
  set(has_main FALSE)
  foreach(src ${ARG_SOURCES})
    file(READ "${CMAKE_CURRENT_SOURCE_DIR}/${src}" text)
    if(text MATCHES "QUARVEL_BENCHMARK_RATIOS|int main\\(")
      set(has_main TRUE)
    endif()
  endforeach()
  if(NOT has_main)
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main)
  endif()
  quarvel_warnings(${name})
endfunction()

# Adds every direct sub-folder that has a CMakeLists.txt, so a new package needs no edit of its parent.
function(quarvel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()
