# The two commands of the README: `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps play test build-release build-debug asan bench package clean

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

bench: build-release
	@./build/release/pimbo_bench

# A .deb of the release build (build/release/pimbo_VERSION_ARCH.deb).
package: build-release
	@cmake --build --preset release --target package

clean:
	rm -rf build
