# Front door. `make` builds VANTOR and the sample-target maker, `make demo`
# runs VANTOR on a sample target, `make test` builds and runs every test.
PREFIX ?= /usr/local
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

RELEASE := $(BUILD)/release
PROGRAMS := vantor vantor-sample-target vantor-completions
DEMO_DIR := $(RELEASE)/demo

.PHONY: all build demo test test-deps test-release test-sanitize test-fuzz test-checked \
        fuzz-deps bench fuzz install uninstall clean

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

# `make test` and the steps it is made of print a line per step and per test
# program, and the whole output only of what fails; VERBOSE=1 (on the
# command line or in the environment) prints it all.
STEP := tools/step.sh
RUN_TESTS := tools/run-tests.sh

test-release: test-deps
	@$(STEP) "configure $(RELEASE)" cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVANTOR_TESTS=ON -DVANTOR_BENCH=ON $(CMAKE_FLAGS)
	@$(STEP) "build $(RELEASE)" cmake --build $(RELEASE) -j $(JOBS)
	@$(RUN_TESTS) $(RELEASE) -j $(JOBS)

# The checked build: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, optimised (-O2), its code under test also
# instrumented for the fuzzers. The same tree serves the tests under the
# sanitizers (the end-to-end tests run its program) and the fuzz targets. A
# tree configured otherwise (another compiler, no fuzz targets) is made
# afresh.
#
# Each fuzz target runs for a bounded time (FUZZ_SECONDS, 30 by default;
# the key decoder and the terminfo descriptions, which cover their code
# within seconds, DECODER_FUZZ_SECONDS and TERMINFO_FUZZ_SECONDS, 10 by
# default), in FUZZ_FORKS processes at once (1 by default: the targets take
# a core each), from a fixed seed (FUZZ_SEED, 1), so that each run of the
# suite tries the same inputs first. `make fuzz` runs them longer, on
# several cores, from a new seed each time: over a million executions each.
SANITIZE := $(BUILD)/sanitize
FUZZ_TARGETS := target_file_fuzz keys_fuzz key_decoder_fuzz terminfo_fuzz
FUZZ_SECONDS ?= 30
DECODER_FUZZ_SECONDS ?= 10
TERMINFO_FUZZ_SECONDS ?= 10
FUZZ_FORKS ?= 1
FUZZ_SEED ?= 1
define configure-sanitize
	@grep -qs '^VANTOR_FUZZ:BOOL=ON' $(SANITIZE)/CMakeCache.txt || { rm -rf $(SANITIZE) && \
	  CC=clang CXX=clang++ $(STEP) "configure $(SANITIZE)" cmake -S . -B $(SANITIZE) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_FUZZ=ON -DVANTOR_TESTS=ON $(CMAKE_FLAGS); }
	@cmake -S . -B $(SANITIZE) -DVANTOR_FUZZ_SECONDS=$(FUZZ_SECONDS) \
	  -DVANTOR_DECODER_FUZZ_SECONDS=$(DECODER_FUZZ_SECONDS) \
	  -DVANTOR_TERMINFO_FUZZ_SECONDS=$(TERMINFO_FUZZ_SECONDS) -DVANTOR_FUZZ_FORKS=$(FUZZ_FORKS) -DVANTOR_FUZZ_SEED=$(FUZZ_SEED) >/dev/null
endef

test-sanitize: test-deps
	$(configure-sanitize)
	@$(STEP) "build $(SANITIZE)" cmake --build $(SANITIZE) -j $(JOBS)
	@$(RUN_TESTS) $(SANITIZE) -j $(JOBS) -LE fuzz

test-fuzz: $(if $(filter test,$(MAKECMDGOALS)),test-deps,fuzz-deps)
	$(configure-sanitize)
	@$(STEP) "build the fuzz targets in $(SANITIZE)" cmake --build $(SANITIZE) -j $(JOBS) --target $(FUZZ_TARGETS)
	@$(RUN_TESTS) $(SANITIZE) -j 2 -L fuzz

# The tests under the sanitizers and the fuzz smokes in one run, side by
# side: the fuzz targets start first, one process each at a low priority,
# and the tests take JOBS processes beside them.
test-checked: test-deps
	$(configure-sanitize)
	@$(STEP) "build $(SANITIZE)" cmake --build $(SANITIZE) -j $(JOBS)
	@$(RUN_TESTS) $(SANITIZE) -j $$(($(JOBS) + $(words $(FUZZ_TARGETS))))

# The performance table, measured on the release build (the one installed).
bench:
	@tools/ensure-deps.sh bench
	$(configure-release)
	cmake -S . -B $(RELEASE) -DVANTOR_BENCH=ON >/dev/null
	cmake --build $(RELEASE) -j $(JOBS) --target vantor vantor_bench
	$(RELEASE)/bench/vantor_bench

fuzz-deps:
	@tools/ensure-deps.sh fuzz

fuzz:
	$(MAKE) test-fuzz FUZZ_SECONDS=300 DECODER_FUZZ_SECONDS=300 TERMINFO_FUZZ_SECONDS=300 FUZZ_FORKS=4 FUZZ_SEED=0

test: test-release test-checked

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
