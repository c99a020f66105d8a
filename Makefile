# The two commands of the README: `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps play test build-release build-debug asan fuzz bench package clean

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
bench: build-release
	@if [ -n "$$DISPLAY" ]; then python3 bench/suite.py build/release; \
	 else xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/suite.py build/release; fi

# A .deb of the release build (build/release/pimbo_VERSION_ARCH.deb).
package: build-release
	@cmake --build --preset release --target package

clean:
	rm -rf build
