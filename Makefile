# Everything goes through CMake; these targets only add the set-up around it.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build run test test-asan test-tsan assets bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@scripts/run.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-asan: deps
	@JOBS=$(JOBS) scripts/test-asan.sh

test-tsan: deps
	@JOBS=$(JOBS) scripts/test-tsan.sh

assets:
	@scripts/install-deps.sh --assets
	@tools/make-assets.sh

bench: build
	@scripts/bench.sh $(BUILD)

# FUZZ_SECONDS per target (default 60).
fuzz:
	@scripts/install-deps.sh --fuzz
	@scripts/fuzz.sh

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
