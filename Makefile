# Two set-up commands for a fresh Debian machine: `make run` and `make test`. `make bench` runs the benchmarks.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
CMAKE_FLAGS ?=
# Warnings fail every build made here, not only CI's: the compiler cache can hand CI a developer's objects only
# when both compiled them with the same flags.
WERROR ?= ON
# The compiler cache is shared by every clone and worktree of the user (paths are hashed relative to the
# checkout, see cmake/FastBuild.cmake); the objects of a plain and a sanitizer build take about 300 MB.
export CCACHE_MAXSIZE ?= 20G
# Tests run headless. The sanitizer build checks for leaks at exit; what the system libraries keep until exit is
# suppressed in tests/lsan.supp, built into every test program (cmake/SanitizerDefaults.cpp.in).
TEST_ENV = SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# A new build folder uses Ninja when it is installed; an existing one keeps the generator it was made with.
generator = $$( [ -f $(1)/CMakeCache.txt ] || ! command -v ninja >/dev/null || echo "-G Ninja" )
# The plain build carries no debug information (nothing reads it there; it costs a fifth of the compile time),
# and its test programs' own sources are compiled at -O0 (in 0.57 of the time -O2 takes), while the code they
# test keeps -O2; the sanitizer build keeps line tables, which its reports print.
# The sanitizer build is compiled with clang, in 0.6 to 0.8 of the time GCC takes for the same instrumented code,
# and CI meets a second compiler's warnings. The test programs' own sources are compiled there at -O0 (in less
# than half the time), the code they test at -O1.
# Both builds use precompiled headers; the compiler cache hashes them through a checksum of their inputs, so a
# fresh clone still finds its objects there (cmake/FastBuild.cmake; measurements in the README's test section).
PLAIN_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_DEBUG_INFO=none -DQUARVEL_TEST_OPT=-O0 -DQUARVEL_PCH=ON
ASAN_CC ?= clang
ASAN_CXX ?= clang++
ASAN_FLAGS = -DCMAKE_C_COMPILER=$(ASAN_CC) -DCMAKE_CXX_COMPILER=$(ASAN_CXX) -DCMAKE_BUILD_TYPE=Debug \
	-DCMAKE_CXX_FLAGS="-O1" -DQUARVEL_TEST_OPT=-O0 -DQUARVEL_DEBUG_INFO=lines -DQUARVEL_SANITIZE=ON -DQUARVEL_BENCH=OFF \
	-DQUARVEL_PCH=ON
# A build folder made with another compiler is made afresh (CMake keeps the compiler a folder was made with, as
# given: a name or a path).
fresh_for = made=$$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' $(1)/CMakeCache.txt 2>/dev/null); \
	[ -z "$$made" ] || [ "$$(command -v "$$made")" = "$$(command -v $(2))" ] || rm -rf $(1)

.PHONY: deps configure build run test test-plain test-asan bench fuzz format format-check clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(call generator,$(BUILD_DIR)) $(PLAIN_FLAGS) -DQUARVEL_WERROR=$(WERROR) \
		$(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# `make run GAME_ID=0` opens the home menu (GAME_ID=n opens game n): the configuration beside the program gets
# that "gameId" for this run only (the next configure writes the file afresh in any case).
RUN_CONFIG = $(BUILD_DIR)/assets/config/config.txt
export GAME_ID
run: build
ifneq ($(GAME_ID),)
	@printf '%s\n' "$$GAME_ID" | grep -Eqx -- '-?[0-9]+' || { echo "GAME_ID must be a whole number"; exit 2; }
	@cp $(RUN_CONFIG) $(RUN_CONFIG).saved
	@sed "s|</config>|<gameId>$$GAME_ID</gameId></config>|" $(RUN_CONFIG).saved > $(RUN_CONFIG)
	@./$(BUILD_DIR)/quarvel; status=$$?; mv -f $(RUN_CONFIG).saved $(RUN_CONFIG); exit $$status
else
	./$(BUILD_DIR)/quarvel
endif

test: test-plain test-asan

test-plain: build
	cd $(BUILD_DIR) && $(TEST_ENV) ctest -j $(JOBS) --output-on-failure

test-asan: deps
	@$(call fresh_for,$(ASAN_DIR),$(ASAN_CXX))
	@cmake -S . -B $(ASAN_DIR) $(call generator,$(ASAN_DIR)) $(ASAN_FLAGS) -DQUARVEL_WERROR=$(WERROR) \
		$(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && $(TEST_ENV) ctest -j $(JOBS) --output-on-failure

bench: build
	@for b in $$(find $(BUILD_DIR)/bench -type f -name "bench_*" -perm -u+x | sort); do echo "== $$b"; $(TEST_ENV) "$$b"; done

# Runs the fuzz programs for a minute each (needs clang with libFuzzer).
fuzz:
	JOBS=$(JOBS) bash fuzz/run.sh 60

format:
	@git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

format-check:
	@bash scripts/check-format.sh

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
