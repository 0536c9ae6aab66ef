# Quorvane: `make run` builds and starts the program, `make test` builds and runs every test,
# `make web` builds the browser version into build-web/.
# Each installs missing Debian packages first (scripts/deps).

BUILD      ?= build
BUILD_SAN  ?= build-sanitize
BUILD_FUZZ ?= build-fuzz
BUILD_WEB  ?= build-web
WEB_PORT   ?= 8000
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= 1

.PHONY: all deps build run test test-sanitize web serve-web bench fuzz memcheck format format-check clean

all: build

deps:
	@scripts/deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQV_WEB_PAGE=$(abspath $(BUILD_WEB))/index.html $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

# Only the program, not the tests and benchmarks.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target quorvane
	./$(BUILD)/quorvane

# The browser build's end-to-end test (ctest's web.e2e) runs the page that `make web` built.
test: build web format-check
	ctest --test-dir $(BUILD) --output-on-failure -j4

$(BUILD_SAN)/build.ninja: | deps
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON $(CMAKE_ARGS)

test-sanitize: deps $(BUILD_SAN)/build.ninja
	cmake --build $(BUILD_SAN)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j4

# The program for the browser (Emscripten): build-web/index.html opens straight from the disk.
# Debian's Emscripten finds its JavaScript tools under /usr/share/nodejs only with NODE_PATH.
WEB_ENV = NODE_PATH=/usr/share/nodejs

$(BUILD_WEB)/build.ninja: | deps
	$(WEB_ENV) emcmake cmake -S . -B $(BUILD_WEB) -G Ninja -DCMAKE_BUILD_TYPE=Release

web: deps $(BUILD_WEB)/build.ninja
	$(WEB_ENV) cmake --build $(BUILD_WEB)

# Serves build-web/ on 127.0.0.1 only; Ctrl+C stops it.
serve-web: web
	@echo "Quorvane in the browser: http://127.0.0.1:$(WEB_PORT)/"
	cd $(BUILD_WEB) && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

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
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_WEB)
