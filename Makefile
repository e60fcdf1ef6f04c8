# Two set-up commands for a fresh Debian machine: `make run` and `make test`. `make bench` runs the benchmarks.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DQUARVEL_WERROR=ON
endif
# ccache keys objects by paths relative to the checkout, so a fresh clone in another folder (CI's) reuses the
# objects of earlier builds; debug information keeps the compiling folder out of the key as well.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE ?= 20G
# Tests run headless; leak reports are off because the GL and audio drivers keep memory until exit.
TEST_ENV = SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0

.PHONY: deps configure build run test test-plain test-asan bench fuzz format format-check clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/quarvel

test: test-plain test-asan

test-plain: build
	cd $(BUILD_DIR) && $(TEST_ENV) ctest -j $(JOBS) --output-on-failure

test-asan: deps
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 -g" -DQUARVEL_SANITIZE=ON \
		-DQUARVEL_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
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
