# Front door. `make` builds VANTOR and the sample-target maker, `make demo`
# runs VANTOR on a sample target, `make test` builds and runs every test.
PREFIX ?= /usr/local
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

RELEASE := $(BUILD)/release
PROGRAMS := vantor vantor-sample-target vantor-completions
DEMO_DIR := $(RELEASE)/demo

.PHONY: all build demo test test-deps test-release test-sanitize test-fuzz fuzz-deps \
        bench fuzz install uninstall clean

all: build

# The release tree holds the program and the sample-target maker; a fresh one
# is configured without the tests, so that building the program needs only
# what the program needs. `make test` and `make bench` switch the tests and
# the benchmark on in the same tree, and the program commands go on building
# only their two targets there.
define configure-release
	@[ -f $(RELEASE)/build.ninja ] || (set -x; cmake -S . -B $(RELEASE) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_TESTS=OFF $(CMAKE_FLAGS))
endef
define build-programs
	$(configure-release)
	cmake --build $(RELEASE) -j $(JOBS) --target $(PROGRAMS)
endef

# Building installs no packages; it names what is missing.
build:
	@tools/ensure-deps.sh build
	$(build-programs)

# A fresh sample target in one scratch directory of the build tree, and
# VANTOR run there; its path is printed after the run, which clears the screen.
demo:
	@tools/ensure-deps.sh demo
	$(build-programs)
	@mkdir -p $(DEMO_DIR) && $(RELEASE)/vantor-sample-target $(DEMO_DIR)/ZUMO.EXE && \
	cd $(DEMO_DIR) && $(CURDIR)/$(RELEASE)/vantor; \
	status=$$?; echo "vantor ended with exit code $$status"; \
	echo "Scratch directory with the sample target ZUMO.EXE: $(CURDIR)/$(DEMO_DIR)"

test-deps:
	@tools/ensure-deps.sh test

test-release: test-deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVANTOR_TESTS=ON -DVANTOR_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)

test-sanitize: test-deps
	@[ -f $(BUILD)/sanitize/build.ninja ] || (set -x; cmake -S . -B $(BUILD)/sanitize -G Ninja \
	  -DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON $(CMAKE_FLAGS))
	cmake --build $(BUILD)/sanitize -j $(JOBS)
	cd $(BUILD)/sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE e2e

# The performance table, measured on the release build (the one installed).
bench:
	@tools/ensure-deps.sh bench
	$(configure-release)
	cmake -S . -B $(RELEASE) -DVANTOR_BENCH=ON >/dev/null
	cmake --build $(RELEASE) -j $(JOBS) --target vantor vantor_bench
	$(RELEASE)/bench/vantor_bench

fuzz-deps:
	@tools/ensure-deps.sh fuzz

# Each fuzz target for a bounded time (FUZZ_SECONDS, 30 by default; the
# key decoder, which is fast, DECODER_FUZZ_SECONDS, and the terminfo
# descriptions, TERMINFO_FUZZ_SECONDS, 10 by default), in
# FUZZ_FORKS processes at once (1 by default: the targets take a core each),
# on an optimised build (-O2) with AddressSanitizer and
# UndefinedBehaviorSanitizer. `make fuzz` runs them longer, on several
# cores: over a million executions each. Under `make test` the one check
# for every test tool covers it.
FUZZ_SECONDS ?= 30
DECODER_FUZZ_SECONDS ?= 10
TERMINFO_FUZZ_SECONDS ?= 10
FUZZ_FORKS ?= 1
test-fuzz: $(if $(filter test,$(MAKECMDGOALS)),test-deps,fuzz-deps)
	@[ -f $(BUILD)/fuzz/build.ninja ] || (set -x; CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz \
	  -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_FUZZ=ON -DVANTOR_TESTS=OFF $(CMAKE_FLAGS))
	cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_FUZZ_SECONDS=$(FUZZ_SECONDS) \
	  -DVANTOR_DECODER_FUZZ_SECONDS=$(DECODER_FUZZ_SECONDS) \
	  -DVANTOR_TERMINFO_FUZZ_SECONDS=$(TERMINFO_FUZZ_SECONDS) -DVANTOR_FUZZ_FORKS=$(FUZZ_FORKS) >/dev/null
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target target_file_fuzz keys_fuzz key_decoder_fuzz \
	  terminfo_fuzz
	cd $(BUILD)/fuzz && ctest --output-on-failure -V -j 2 -L fuzz

fuzz:
	$(MAKE) test-fuzz FUZZ_SECONDS=300 DECODER_FUZZ_SECONDS=300 TERMINFO_FUZZ_SECONDS=300 FUZZ_FORKS=4

test: test-release test-sanitize test-fuzz

# A stripped program and the manual page under PREFIX. INSTALL_RECORD lists
# the directories the install made (with a trailing "/") and the files it
# put there; `make uninstall` takes exactly those away again.
INSTALL_RECORD := $(RELEASE)/install_record.txt
install:
	@tools/ensure-deps.sh install
	$(build-programs)
	VANTOR_INSTALL_RECORD=$(abspath $(INSTALL_RECORD)) cmake --install $(RELEASE) --prefix $(PREFIX) --strip
	@awk 1 $(RELEASE)/install_manifest.txt >> $(INSTALL_RECORD)

uninstall:
	@record=$(INSTALL_RECORD); \
	if [ ! -f $$record ]; then echo "nothing to uninstall: no $$record"; exit 0; fi; \
	for file in $$(grep -v '/$$' $$record | LC_ALL=C sort -u); do \
	  rm -f -- "$(DESTDIR)$$file" || exit 1; echo "-- Removed: $(DESTDIR)$$file"; \
	done; \
	for dir in $$(grep '/$$' $$record | LC_ALL=C sort -ru); do \
	  if rmdir -- "$(DESTDIR)$$dir" 2>/dev/null; then echo "-- Removed: $(DESTDIR)$$dir"; fi; \
	done; \
	rm -f $$record

clean:
	rm -rf $(BUILD)
