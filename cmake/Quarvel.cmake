# Helpers that give every library, test program and benchmark of the project the same shape.
#
#   quarvel_library(<name> [DEPS <targets>...])
#       A static library of every .cpp in the calling folder; includes are rooted at src/.
#   quarvel_test(<name> [DEPS <targets>...])
#       A GoogleTest program of every .cpp in the calling folder, registered with CTest as one test; tests run
#       headless.
#       QUARVEL_FIXTURES names the folder tests/fixtures (std::string(QUARVEL_FIXTURES) + "/...").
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

# The sanitizer build's test programs start with the GL stack already loaded (LD_PRELOAD, after the sanitizer
# runtime that must come first). Opened by SDL, the GL libraries and Mesa's driver are closed again with every
# context; the caches they keep for the process then show as leaks of "<unknown module>", which no suppression
# can name, and the leak check's thread walk trips over a closed driver's thread-local block. Loaded at start,
# they stay for the process like any other system library, and each application no longer reloads them.
set(QUARVEL_TEST_PRELOAD "")
if(QUARVEL_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so OUTPUT_VARIABLE asan_runtime
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(preload "${asan_runtime}")
  foreach(lib libGLdispatch.so.0 libEGL.so.1 libEGL_mesa.so.0 libGL.so.1 libGLX.so.0 dri/swrast_dri.so)
    string(MAKE_C_IDENTIFIER "QUARVEL_PRELOAD_${lib}" var)
    find_file(${var} NAMES ${lib} PATHS /lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
              NO_DEFAULT_PATH)
    if(${var})
      string(APPEND preload ":${${var}}")
    endif()
  endforeach()
  if(EXISTS "${asan_runtime}")
    set(QUARVEL_TEST_PRELOAD "LD_PRELOAD=${preload}")
  endif()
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
  quarvel_unity_sources(${name} compiled ${sources})
  add_library(${name} STATIC ${compiled})
  quarvel_unity_options(${name} ${sources})
  target_include_directories(${name} PUBLIC "${QUARVEL_SOURCE_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  quarvel_warnings(${name})
  quarvel_use_pch(${name} library)
endfunction()

# What every test program links besides its package: the fixtures' folder and, in the sanitizer build, the
# sanitizers' settings with the leak suppressions of tests/lsan.supp (objects, so that the linker keeps them).
function(quarvel_test_support_library)
  if(TARGET quarvel_test_support)
    return()
  endif()
  set(sources "${PROJECT_SOURCE_DIR}/tests/support/FixturesDir.cpp")
  if(QUARVEL_SANITIZE)
    set(supp "${PROJECT_SOURCE_DIR}/tests/lsan.supp")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${supp}")
    file(READ "${supp}" QUARVEL_LSAN_SUPPRESSIONS)
    configure_file("${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp.in"
                   "${PROJECT_BINARY_DIR}/SanitizerDefaults.cpp" @ONLY)
    list(APPEND sources "${PROJECT_BINARY_DIR}/SanitizerDefaults.cpp")
  endif()
  add_library(quarvel_test_support OBJECT ${sources})
  target_include_directories(quarvel_test_support PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(quarvel_test_support PRIVATE QUARVEL_FIXTURES_DIR="${QUARVEL_FIXTURES}")
endfunction()


function(quarvel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  quarvel_unity_sources(${name} compiled ${sources})
  add_executable(${name} ${compiled})
  quarvel_unity_options(${name} ${sources})
  quarvel_test_support_library()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main quarvel_test_support)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  # QUARVEL_FIXTURES: the fixtures' folder as a C string (see tests/support/FixturesDir.h).
  target_compile_definitions(${name} PRIVATE QUARVEL_FIXTURES=testsupport::fixturesDir)
  quarvel_warnings(${name})
  quarvel_use_pch(${name} test)
  # One CTest test per program: its tests share one process, as when the program is run by hand. Starting a
  # process (SDL, fontconfig, pango, the GL driver, and in the sanitizer build the leak check at exit) costs
  # far more than most tests, so one process per test made the test phase ten times as long. A failing
  # program's output names its failed tests; run the program with --gtest_filter to repeat one.
  add_test(NAME ${name} COMMAND ${name})
  set(env "SDL_VIDEODRIVER=offscreen" "SDL_AUDIODRIVER=dummy")
  if(QUARVEL_TEST_PRELOAD)
    list(APPEND env "${QUARVEL_TEST_PRELOAD}")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}"
    TIMEOUT 900)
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
  quarvel_use_pch(${name} library)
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
