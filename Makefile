# The two set-up commands are `make run` and `make test`; each installs what is missing
# first. `make bench` and `make fuzz` are for developers.
#
# `make test` builds with warnings as errors, runs every test and the self-check, then
# runs the tests again in two sanitizer builds (scripts/run-sanitized-tests.sh) and each
# fuzzer for a bounded time.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20
export JOBS

# ccache when it is there; Ninja for a new build folder (an existing one keeps its
# generator).
CCACHE := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
generator = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

.PHONY: all deps build run test bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

# The program and its tests are optimised without debug information and compiled in
# batches of sources (unity build), the tests over one precompiled header: that halves
# the time of a build from scratch, which is what a fresh clone and CI pay.
build: deps
	@cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
	  -DCMAKE_UNITY_BUILD=ON -DKESTRUNE_TEST_PCH=ON -DKESTRUNE_WERROR=ON $(CCACHE) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/kestrune

test: build
	@bash scripts/run-tests.sh $(BUILD)
	@bash scripts/run-sanitized-tests.sh address $(ASAN_BUILD)
	@bash scripts/run-sanitized-tests.sh thread $(TSAN_BUILD)
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$${FUZZ_SECONDS:-10}

bench: build
	@bash scripts/run-bench.sh $(BUILD)

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(call generator,$(FUZZ_BUILD)) -DKESTRUNE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON $(CCACHE) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS)
	@bash scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
