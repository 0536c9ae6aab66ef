# Quorvane: `make run` builds and starts the program, `make test` builds and runs every test,
# `make web` builds the browser version into build-web/, `make windows` the Windows programs into
# build-windows/ and their zip into dist/. Each installs the missing Debian
# packages that it needs first, and only those (scripts/deps GROUP). `make install` installs a
# stripped release build below PREFIX (and DESTDIR); `make deb` builds the Debian package into
# dist/. RUN_ARGS go to the program: make run RUN_ARGS='--mode 3'.

BUILD      ?= build
BUILD_SAN  ?= build-sanitize
BUILD_FUZZ ?= build-fuzz
BUILD_WEB  ?= build-web
BUILD_REL  ?= build-release
BUILD_WIN  ?= build-windows
RUN_ARGS   ?=
WEB_PORT   ?= 8000
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= 1
PREFIX     ?= /usr/local
DESTDIR    ?=
DIST       ?= dist
# The project's own builds make warnings errors, and build the tests (make run only when they
# are already set up); a plain CMake configure and the package do not.
WERROR     := -DQV_WERROR=ON
OWN_BUILD  := $(WERROR) -DQV_BUILD_TESTS=ON

.PHONY: all deps deps-run deps-build deps-deb deps-web deps-windows build run test test-sanitize \
        web serve-web windows bench fuzz memcheck format format-check clean install deb

all: build

# What each command needs (scripts/deps says what each group holds); deps is all of it.
deps:
	@scripts/deps test
deps-run:
	@scripts/deps run
deps-build:
	@scripts/deps build
deps-deb:
	@scripts/deps deb
deps-web:
	@scripts/deps web
deps-windows:
	@scripts/deps windows

# Configured again when this file changes, so that a build directory made before an option
# was added here gets it. Whether the tests are built is left to the cache (off where
# GoogleTest is missing, as after make run alone); make build turns them on.
$(BUILD)/build.ninja: Makefile | deps-run
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR) \
	  -DQV_WEB_PAGE=$(abspath $(BUILD_WEB))/index.html -DQV_WINDOWS_BUILD=$(abspath $(BUILD_WIN)) \
	  $(CMAKE_ARGS)
	touch $@

build: deps-build $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) $(OWN_BUILD) >/dev/null
	cmake --build $(BUILD)

# Only the program, not the tests and benchmarks: it needs only the program's packages.
run: deps-run $(BUILD)/build.ninja
	cmake --build $(BUILD) --target quorvane
	./$(BUILD)/quorvane $(RUN_ARGS)

# The browser build's end-to-end test (ctest's web.e2e) runs the page that `make web` built, and
# the Windows tests (ctest's windows.*) the programs and the zip of `make windows`, under Wine.
test: deps build web windows format-check
	QV_REQUIRE_ALL_TESTS=1 ctest --test-dir $(BUILD) --output-on-failure -j4

$(BUILD_SAN)/build.ninja: Makefile | deps-build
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

$(BUILD_WEB)/build.ninja: Makefile | deps-web
	$(WEB_ENV) emcmake cmake -S . -B $(BUILD_WEB) -G Ninja -DCMAKE_BUILD_TYPE=Release $(WERROR) \
	  -DQV_FAVICON=$(FAVICON)
	touch $@

web: deps-web $(BUILD)/build.ninja $(BUILD_WEB)/build.ninja
	cmake --build $(BUILD) --target qv_icons
	$(WEB_ENV) cmake --build $(BUILD_WEB)

# Serves the page's own files (build-web/site/: index.html, quorvane.js, favicon.png) on
# 127.0.0.1 only, compressed with gzip (scripts/serve-web); Ctrl+C stops it.
serve-web: web
	@scripts/serve-web --port $(WEB_PORT) $(BUILD_WEB)/site

# The Windows programs (mingw-w64), statically linked, and their zip in $(DIST)/. SDL2 and libpng
# are built from Debian's source packages into $(BUILD_WIN)/libs first (once for each version);
# the native build's icon tool draws the icon.
$(BUILD_WIN)/build.ninja: Makefile | deps-windows
	scripts/windows-libs $(BUILD_WIN)/libs
	cmake -S . -B $(BUILD_WIN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(OWN_BUILD) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DQV_WINDOWS_LIBS=$(abspath $(BUILD_WIN))/libs/prefix \
	  -DQV_HOST_ICON_TOOL=$(abspath $(BUILD))/quorvane_icon -DQV_DIST_DIR=$(abspath $(DIST))
	touch $@

windows: deps-windows $(BUILD)/build.ninja $(BUILD_WIN)/build.ninja
	scripts/windows-libs $(BUILD_WIN)/libs
	cmake --build $(BUILD) --target quorvane_icon
	cmake --build $(BUILD_WIN)

# The program, its manual page, desktop entry, icons, metadata, bash completion and licence
# below $(DESTDIR)$(PREFIX): the binary in games/, a release build of its own, stripped.
$(BUILD_REL)/build.ninja: Makefile | deps-run
	cmake -S . -B $(BUILD_REL) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF \
	  $(CMAKE_ARGS)
	touch $@

install: deps-run $(BUILD_REL)/build.ninja
	cmake --build $(BUILD_REL) --target quorvane qv_icons
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_REL) --prefix "$(PREFIX)" --strip

# The Debian package, built with dpkg-buildpackage from a clean copy of the tree in
# $(BUILD)-deb/, copied into $(DIST)/.
deb: deps-deb
	scripts/deb $(BUILD)-deb $(DIST)

bench: build
	cmake --build $(BUILD) --target benches
	@for b in $(BUILD)/bench/*; do if [ -x "$$b" ] && [ -f "$$b" ]; then echo "== $$b"; "$$b"; fi; done

# Runs the keystroke fuzzer (clang, libFuzzer) for FUZZ_SECONDS in FUZZ_JOBS processes;
# FUZZ_ARGS go to libFuzzer.
fuzz: deps-build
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

format-check: deps-build
	clang-format --dry-run --Werror $(FORMAT_FILES)
	shellcheck $(SHELL_FILES)

# make test (or FRESH_CMD) on a new Debian 12 machine, as a user who just cloned the repository
# has one: a minimal root made by debootstrap, the committed HEAD cloned into it with only git,
# make and sudo added (scripts/fresh-check). Run as root; .ci/run runs it beside the suite.
.PHONY: fresh-check
FRESH_CMD ?= make test
fresh-check:
	scripts/fresh-check $(FRESH_CMD)

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_WEB) $(BUILD_REL) $(BUILD_WIN) $(BUILD)-deb \
	  $(DIST)
