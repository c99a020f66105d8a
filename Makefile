# The two commands of the README: `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps play test build-release build-debug asan fuzz bench package clean web web-serve test-web

deps:
	@./scripts/install-deps.sh

build-release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

build-debug: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)

play: build-release
	@./build/release/pimbo

test: build-debug
	@ctest --preset debug -j $(JOBS)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

# Every fuzz target from its seed corpus (fuzz/corpus) for FUZZ_SECONDS each (scripts/fuzz.sh).
FUZZ_SECONDS ?= 120
fuzz: deps
	@./scripts/fuzz.sh $(FUZZ_SECONDS)

# One table of start, memory, idle, frame, physics and save costs against references of the same run
# (under Xvfb when there is no display). A benchmark: it never fails on a time.
bench: build-release web
	@if [ -n "$$DISPLAY" ]; then python3 bench/suite.py build/release; \
	 else xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/suite.py build/release; fi

# A .deb of the release build (build/release/pimbo_VERSION_ARCH.deb).
package: build-release
	@cmake --build --preset release --target package

# The browser build (docs/web.md): build/web/ is the page, build/web/node/pimbo.js the same game
# for node. The libraries Debian has no WebAssembly build of are built from third_party/ once, into
# the user's cache, where every checkout finds them (a build is kept with a stamp of its sources,
# options and compiler, so a changed one is built again): under two minutes on two cores.
WEB_DEPS ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/pimbo/web-deps/prefix
WEB_ENV := NODE_PATH=/usr/share/nodejs
# Debian's own Python: the web tests use its packages (websockets, Pillow).
WEB_PYTHON := /usr/bin/python3
web: deps
	@./scripts/install-deps.sh deps-web.txt
	@$(WEB_ENV) ./scripts/build-web-deps.sh $(WEB_DEPS)
	@$(WEB_ENV) emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_PREFIX_PATH=$(WEB_DEPS) -DCMAKE_FIND_ROOT_PATH=$(WEB_DEPS) >/dev/null
	@$(WEB_ENV) cmake --build build/web-build -j $(JOBS)

# Serves the page on http://127.0.0.1:$(PORT)/ (any static host will do: it needs no special headers).
PORT ?= 8000
web-serve: web
	@$(WEB_PYTHON) tests/web/browser.py serve build/web --port $(PORT)

# The node build plays every automation script as the desktop build does; then the page is played
# in headless Chromium on a phone-sized screen.
test-web: web build-debug
	@$(WEB_PYTHON) tests/web/node_parity.py build/debug/pimbo build/web/node/pimbo.js
	@$(WEB_PYTHON) tests/web/smoke.py build/web build/debug/pimbo

clean:
	rm -rf build
