# Quorvane: `make run` builds and starts the program, `make test` builds and runs every test.
# Both install missing Debian packages first (scripts/deps).

BUILD      ?= build
BUILD_SAN  ?= build-sanitize
BUILD_FUZZ ?= build-fuzz
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= 1

.PHONY: all deps build run test test-sanitize bench fuzz memcheck format format-check clean

all: build

deps:
	@scripts/deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

# Only the program, not the tests and benchmarks.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target quorvane
	./$(BUILD)/quorvane

test: build format-check
	ctest --test-dir $(BUILD) --output-on-failure -j4

$(BUILD_SAN)/build.ninja: | deps
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON $(CMAKE_ARGS)

test-sanitize: deps $(BUILD_SAN)/build.ninja
	cmake --build $(BUILD_SAN)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j4

bench: build
	cmake --build $(BUILD) --target benches
	@for b in $(BUILD)/bench/*; do if [ -x "$$b" ] && [ -f "$$b" ]; then echo "== $$b"; "$$b"; fi; done

# Runs the keystroke fuzzer (clang, libFuzzer) for FUZZ_SECONDS in FUZZ_JOBS processes;
# FUZZ_ARGS go to libFuzzer.
fuzz: deps
	fuzz/run $(BUILD_FUZZ) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_ARGS)

# Valgrind memcheck over the unit tests and the real binary's start-up (scripts/valgrind).
memcheck: build
	scripts/valgrind $(BUILD)

# The C and C++ sources the repository tracks, formatted by .clang-format.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' '*.c')

format:
	clang-format -i $(FORMAT_FILES)

format-check: deps
	clang-format --dry-run --Werror $(FORMAT_FILES)

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)
