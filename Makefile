# Front door of the build. `make` builds, `make run` builds and plays the game,
# `make server` runs a dedicated server, `make test` builds and runs every test,
# `make bench` runs the benchmarks. Each target installs missing Debian
# packages first.
#
# Two trees: $(BUILD), optimised (g++), holds the program, the benchmarks and
# the tests that drive the program (window and end-to-end tests); $(ASAN_BUILD)
# (clang, AddressSanitizer + UndefinedBehaviorSanitizer) holds the unit tests
# and the libFuzzer targets. Each test is compiled in one tree only.

JOBS        ?= $(shell nproc)
BUILD       ?= build
ASAN_BUILD  ?= build-asan
CMAKE_FLAGS ?=
# Bounds of one smoke run per fuzz target (runs, seconds).
FUZZ_RUNS   ?= 20000
FUZZ_TIME   ?= 20

.PHONY: all deps build asan test test-release test-asan bench clean fuzz fuzz-smoke server run

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

$(ASAN_BUILD)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: test-release test-asan fuzz-smoke

# The game on this machine's display: the program opens its window on the
# name entry. Options go in ARGS, e.g. ARGS='-name Bob' (straight to the main
# menu) or ARGS='-name Bob -connect IP:127.0.0.1:28000'.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target orvane
	$(BUILD)/orvane $(ARGS)

# A dedicated server on port 28000 with the default levels, until Ctrl-C.
# More options go in ARGS, e.g. ARGS='-hostname "My server" -maxplayers 16';
# -dedicated comes last, as it takes the address behind it when there is one.
server: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target orvane
	$(BUILD)/orvane $(ARGS) -dedicated

# ctest also lists every unit test on its own (label `single`, for
# `ctest -R Suite.Name`); a full run takes the suites, each in one process.
test-release: build
	cd $(BUILD) && ctest -j $(JOBS) -LE single --output-on-failure --timeout 600

asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: asan
	cd $(ASAN_BUILD) && ctest -j $(JOBS) -LE single --output-on-failure --timeout 600

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# The libFuzzer targets live in the sanitizer tree.
fuzz: asan

# Each target, from the seeds it writes itself plus what earlier runs kept,
# for a bounded run, JOBS targets at a time; any crash, leak, time-out or
# memory blow-up fails.
fuzz-smoke: fuzz
	@bash scripts/fuzz_smoke.sh $(ASAN_BUILD) $(JOBS) $(FUZZ_RUNS) $(FUZZ_TIME)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
