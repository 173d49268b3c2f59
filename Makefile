# The two set-up commands are `make run` and `make test`; each installs what is missing
# first. `make bench` and `make fuzz` are for developers.
#
# `make test` builds the program with warnings as errors and runs its self-check, then
# builds every test with clang and runs it under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded parts again under ThreadSanitizer
# (scripts/run-sanitized-tests.sh), and each fuzzer for a bounded time.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20
export JOBS

# ccache when it is there, keyed by paths relative to the clone so that any clone of the
# project on the machine reuses what another compiled; Ninja for a new build folder (an
# existing one keeps its generator).
CCACHE := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
generator = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

.PHONY: all all-targets deps build run test bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

# The program is optimised without debug information and compiled in batches of sources
# (unity build). `make build` builds the program only; `make all-targets` adds the tests,
# the test tools and the benchmarks to the same folder.
configure = cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
	  -DCMAKE_UNITY_BUILD=ON -DKESTRUNE_TEST_PCH=ON -DKESTRUNE_WERROR=ON $(CCACHE) >/dev/null

build: deps
	@$(configure)
	@cmake --build $(BUILD) -j$(JOBS) --target kestrune

all-targets: deps
	@$(configure)
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/kestrune

# Every test runs once, in the AddressSanitizer build; what the optimised program adds is
# its own self-check.
test: build
	@bash scripts/run-self-check.sh $(BUILD)
	@bash scripts/run-sanitized-tests.sh address $(ASAN_BUILD)
	@bash scripts/run-sanitized-tests.sh thread $(TSAN_BUILD)
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$${FUZZ_SECONDS:-10}

bench: all-targets
	@bash scripts/run-bench.sh $(BUILD)

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(call generator,$(FUZZ_BUILD)) -DKESTRUNE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON $(CCACHE) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS)
	@bash scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
