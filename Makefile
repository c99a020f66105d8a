# The two commands of the README: `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps play test build-release build-debug asan fuzz bench clean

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

bench: build-release
	@./build/release/pimbo_bench

clean:
	rm -rf build
