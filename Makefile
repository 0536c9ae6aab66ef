# Quorvane: `make run` builds and starts the program, `make test` builds and runs every test,
# `make web` builds the browser version into build-web/. Each installs missing Debian packages
# first (scripts/deps). `make install` installs the program below PREFIX (and DESTDIR);
# `make deb` builds the Debian package into dist/.

BUILD      ?= build
BUILD_SAN  ?= build-sanitize
BUILD_FUZZ ?= build-fuzz
BUILD_WEB  ?= build-web
WEB_PORT   ?= 8000
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= 1
PREFIX     ?= /usr/local
DESTDIR    ?=
DIST       ?= dist
# The project's own builds make warnings errors, and always build the tests; a plain CMake
# configure and the package do not.
WERROR     := -DQV_WERROR=ON
OWN_BUILD  := $(WERROR) -DQV_BUILD_TESTS=ON

.PHONY: all deps build run test test-sanitize web serve-web bench fuzz memcheck format \
        format-check clean install deb

all: build

deps:
	@scripts/deps

# Configured again when this file changes, so that a build directory made before an option
# was added here gets it.
$(BUILD)/build.ninja: Makefile | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(OWN_BUILD) \
	  -DQV_WEB_PAGE=$(abspath $(BUILD_WEB))/index.html $(CMAKE_ARGS)
	touch $@

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

# Only the program, not the tests and benchmarks.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target quorvane
	./$(BUILD)/quorvane

# The browser build's end-to-end test (ctest's web.e2e) runs the page that `make web` built.
test: build web format-check
	QV_REQUIRE_ALL_TESTS=1 ctest --test-dir $(BUILD) --output-on-failure -j4

$(BUILD_SAN)/build.ninja: Makefile | deps
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON $(OWN_BUILD) \
	  $(CMAKE_ARGS)
	touch $@

test-sanitize: deps $(BUILD_SAN)/build.ninja
	cmake --build $(BUILD_SAN)
	QV_REQUIRE_ALL_TESTS=1 ctest --test-dir $(BUILD_SAN) --output-on-failure -j4

# The program for the browser (Emscripten): build-web/index.html opens straight from the disk.
# Debian's Emscripten finds its JavaScript tools under /usr/share/nodejs only with NODE_PATH.
WEB_ENV = NODE_PATH=/usr/share/nodejs

# The page's favicon is the icon that the native build's icon tool draws.
FAVICON = $(abspath $(BUILD))/icons/32x32/quorvane.png

$(BUILD_WEB)/build.ninja: Makefile | deps
	$(WEB_ENV) emcmake cmake -S . -B $(BUILD_WEB) -G Ninja -DCMAKE_BUILD_TYPE=Release $(WERROR) \
	  -DQV_FAVICON=$(FAVICON)
	touch $@

web: deps $(BUILD)/build.ninja $(BUILD_WEB)/build.ninja
	cmake --build $(BUILD) --target qv_icons
	$(WEB_ENV) cmake --build $(BUILD_WEB)

# Serves the page's own files (build-web/site/: index.html, quorvane.js, favicon.png) on
# 127.0.0.1 only; Ctrl+C stops it.
serve-web: web
	@echo "Quorvane in the browser: http://127.0.0.1:$(WEB_PORT)/"
	python3 -m http.server --bind 127.0.0.1 --directory $(BUILD_WEB)/site $(WEB_PORT)

# The program, its manual page, desktop entry, icons, metadata and licence below
# $(DESTDIR)$(PREFIX): the binary in games/.
install: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target quorvane qv_icons
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, built with dpkg-buildpackage from a clean copy of the tree in
# $(BUILD)-deb/, copied into $(DIST)/.
deb: deps
	scripts/deb $(BUILD)-deb $(DIST)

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

# The shell scripts the repository tracks, checked by shellcheck (settings in .shellcheckrc):
# every *.sh, and every other file whose first line runs sh or bash (scripts/, fuzz/run, .ci/run).
SHELL_FILES = $(shell git ls-files | while IFS= read -r f; do case "$$f" in \
  (*.sh) echo "$$f" ;; \
  (*) [ -f "$$f" ] && head -n 1 "$$f" | grep -Eq '^\#!.*[/ ](ba)?sh( |$$)' && echo "$$f" ;; \
  esac; done)

format-check: deps
	clang-format --dry-run --Werror $(FORMAT_FILES)
	shellcheck $(SHELL_FILES)

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_WEB) $(BUILD)-deb $(DIST)
