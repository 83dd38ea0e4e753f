# Front door. `make demo` builds VANTOR and runs it on a sample target in a
# scratch directory; `make test` builds everything and runs every test.
PREFIX ?= /usr/local
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps build demo test test-release test-sanitize test-fuzz install bench fuzz clean

all: build

# The build and test tools; installs what a machine lacks (see the script).
deps:
	@tools/ensure-deps.sh

$(BUILD)/release/build.ninja: | deps
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_BENCH=ON $(CMAKE_FLAGS)

# The fuzzers: optimised (-O2), with AddressSanitizer and UndefinedBehaviorSanitizer.
$(BUILD)/fuzz/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVANTOR_FUZZ=ON -DVANTOR_TESTS=OFF $(CMAKE_FLAGS)

$(BUILD)/sanitize/build.ninja: | deps
	cmake -S . -B $(BUILD)/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON $(CMAKE_FLAGS)

build: $(BUILD)/release/build.ninja
	cmake --build $(BUILD)/release -j $(JOBS)

demo: build
	@scratch=$$(mktemp -d /tmp/vantor-demo.XXXXXX) && \
	if [ -x $(BUILD)/release/vantor-sample-target ]; then \
	  $(BUILD)/release/vantor-sample-target "$$scratch/ZUMO.EXE"; fi && \
	echo "Scratch directory: $$scratch" && \
	cd "$$scratch" && $(CURDIR)/$(BUILD)/release/vantor; \
	status=$$?; echo "vantor ended with exit code $$status"

test-release: $(BUILD)/release/build.ninja
	cmake --build $(BUILD)/release -j $(JOBS)
	cd $(BUILD)/release && ctest --output-on-failure -j $(JOBS)

test-sanitize: $(BUILD)/sanitize/build.ninja
	cmake --build $(BUILD)/sanitize -j $(JOBS)
	cd $(BUILD)/sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE e2e

# The performance table, measured on the release build (the one installed).
# A release directory configured before the benchmarks existed gets them too.
bench: $(BUILD)/release/build.ninja
	cmake -S . -B $(BUILD)/release -DVANTOR_BENCH=ON >/dev/null
	cmake --build $(BUILD)/release -j $(JOBS) --target vantor vantor_bench
	$(BUILD)/release/bench/vantor_bench

# Each fuzz target for a bounded time (FUZZ_SECONDS, 30 by default), in
# FUZZ_FORKS processes at once (1 by default: the two targets take a core
# each). `make fuzz` runs them longer, on several cores: over a million
# executions each.
FUZZ_SECONDS ?= 30
FUZZ_FORKS ?= 1
test-fuzz: $(BUILD)/fuzz/build.ninja
	cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_FUZZ_SECONDS=$(FUZZ_SECONDS) \
	  -DVANTOR_FUZZ_FORKS=$(FUZZ_FORKS) >/dev/null
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target target_file_fuzz keys_fuzz
	cd $(BUILD)/fuzz && ctest --output-on-failure -V -j 2 -L fuzz

fuzz:
	$(MAKE) test-fuzz FUZZ_SECONDS=300 FUZZ_FORKS=4

test: test-release test-sanitize test-fuzz

install: build
	cmake --install $(BUILD)/release --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
