# Pawnforge: the commands everything hangs on.
#   make run    build, start the local server and open the desktop app
#   make test   build and run every test suite (what CI runs)
#   make serve  build and run the server with the web mirror on 127.0.0.1:4100
#   make bench  benchmarks, each figure a ratio against a peer measured in the same run

SHELL := /bin/bash
BUILD := build
NATIVE := $(BUILD)/native
WASM := $(BUILD)/wasm
FUZZ := $(BUILD)/fuzz
export NODE_PATH := /usr/share/nodejs
# Bounded fuzzing inside `make test` (seconds per target).
FUZZ_SECONDS ?= 20

.PHONY: all bootstrap native wasm fuzz test test-native test-wasm test-fuzz bench run serve clean

all: native wasm

bootstrap:
	@scripts/bootstrap.sh

$(NATIVE)/build.ninja: | bootstrap
	@cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

# After wasm: the desktop executable embeds build/web/, so the bundle must be fresh first.
native: bootstrap wasm $(NATIVE)/build.ninja
	@cmake --build $(NATIVE)

$(WASM)/build.ninja: | bootstrap
	@emcmake cmake -S wasm -B $(WASM) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

wasm: bootstrap $(WASM)/build.ninja
	@cmake --build $(WASM)

$(FUZZ)/build.ninja: | bootstrap
	@CC=clang CXX=clang++ cmake -S core/fuzz -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

fuzz: bootstrap $(FUZZ)/build.ninja
	@cmake --build $(FUZZ)

test: native wasm fuzz
	@$(MAKE) --no-print-directory test-native test-wasm test-fuzz

test-native:
	@ctest --test-dir $(NATIVE) --output-on-failure -j2

test-wasm:
	@node --test wasm/tests/

test-fuzz:
	@scripts/run-fuzzers.sh $(FUZZ)/bin $(FUZZ_SECONDS)

bench: native wasm
	@scripts/bench.sh

run: native
	@$(BUILD)/bin/pawnforge_desktop

serve: native
	@if [ -x $(BUILD)/bin/pawnforge-server ]; then $(BUILD)/bin/pawnforge-server; \
	else echo "pawnforge-server is not built yet: the server lands with its own issue"; exit 1; fi

clean:
	rm -rf $(BUILD)
