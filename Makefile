# Pawnforge: the commands everything hangs on.
#   make run    build, start the local server and open the desktop app
#   make test   build and run every test suite (what CI runs)
#   make serve  build and run the server with the web mirror on 127.0.0.1:4100
#   make bench  benchmarks, each figure a ratio against a peer measured in the same run
#   make package  the Debian packages and the signed user-install archive in build/dist/

SHELL := /bin/bash
BUILD := build
NATIVE := $(BUILD)/native
WASM := $(BUILD)/wasm
FUZZ := $(BUILD)/fuzz
export NODE_PATH := /usr/share/nodejs
# Compiler cache keys relative to the checkout, so several checkouts share one cache.
export CCACHE_BASEDIR := $(CURDIR)
# Bounded fuzzing inside `make test` (seconds per target).
FUZZ_SECONDS ?= 20
# The desktop's default Pawnforge server, built into the page; a release build sets the public
# HTTPS address.
export PAWNFORGE_SERVER_URL ?= http://127.0.0.1:4100
# The setting is kept in a file rewritten only when it changes, so a new address rebuilds the page.
UI_SETTING := $(BUILD)/ui-server-url.txt
$(shell mkdir -p $(BUILD); [ "$$(cat $(UI_SETTING) 2>/dev/null)" = "$(PAWNFORGE_SERVER_URL)" ] || echo "$(PAWNFORGE_SERVER_URL)" > $(UI_SETTING))
UI_SOURCES := $(shell find ui -type f -not -path 'ui/tests/*') package-lock.json CMakeLists.txt $(UI_SETTING)

.PHONY: all bootstrap native wasm ui fuzz test test-native test-wasm test-ui test-board test-e2e test-fuzz bench run serve package clean

all: native wasm ui

bootstrap:
	@scripts/bootstrap.sh

$(NATIVE)/build.ninja: | bootstrap
	@cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

# After wasm and ui: the desktop executable embeds build/web/, so the bundle must be fresh first.
native: bootstrap wasm ui $(NATIVE)/build.ninja
	@cmake --build $(NATIVE)

$(WASM)/build.ninja: | bootstrap
	@emcmake cmake -S wasm -B $(WASM) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

# The core's module lands in build/web/; its compressed copies for the server are refreshed with it.
wasm: bootstrap $(WASM)/build.ninja
	@cmake --build $(WASM)
	@node scripts/compress-web.mjs $(BUILD)/web

# The page (Vite) beside the core's module in build/web/, and two test-only pages (never in the
# product bundle): the desktop page check's probe in build/web-probe/ and the board lab in
# build/board-lab/; rebuilt only when the page's sources change.
BOARD_LAB := $(BUILD)/board-lab/index.html
PAGE_PROBE := $(BUILD)/web-probe/index.html
ui: bootstrap $(BUILD)/web/index.html $(PAGE_PROBE) $(BOARD_LAB)

$(BUILD)/web/index.html: $(UI_SOURCES) $(wildcard ui/tests/desktop/*_probe/*) | bootstrap
	@npm run --silent build:ui

$(PAGE_PROBE): $(UI_SOURCES) $(wildcard ui/tests/desktop/page_probe/*) | bootstrap
	@npx vite build --logLevel warn --config ui/tests/desktop/page_probe/vite.config.ts

$(BOARD_LAB): $(UI_SOURCES) $(wildcard ui/tests/e2e/board_lab/*) $(wildcard $(BUILD)/web/pawnforge_core.wasm) | bootstrap
	@npx vite build --logLevel warn --config ui/tests/e2e/board_lab/vite.config.ts

$(FUZZ)/build.ninja: | bootstrap
	@CC=clang CXX=clang++ cmake -S core/fuzz -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

fuzz: bootstrap $(FUZZ)/build.ninja
	@cmake --build $(FUZZ)

test: native wasm ui fuzz
	@$(MAKE) --no-print-directory test-native test-wasm test-ui test-board test-e2e test-fuzz

test-native:
	@ctest --test-dir $(NATIVE) --output-on-failure -j2

test-wasm:
	@node --test wasm/tests/

# Page tests (Vitest), loading the real wasm core from build/web/.
test-ui:
	@npx vitest run --config ui/vite.config.ts

# The board in Chromium, driven with the mouse on the board lab and on the application's board
# screens, served by pawnforge-server with its Stockfish; screenshots in build/test-output/board/.
test-board: $(BOARD_LAB)
	@timeout 600 node --test --test-concurrency=1 ui/tests/e2e/board.test.mjs ui/tests/e2e/board_screens.test.mjs

# The application in Chromium against the web mirror (build/web) served by pawnforge-server:
# tabs, settings after a reload, backup and restore, deletion, the offline badge; screenshots in
# build/test-output/app/. Games against the bot: screenshots in build/test-output/match/; online
# rooms (two players, a spectator, a cut network, a server restart): build/test-output/rooms/; the
# review screen and the analysis board: build/test-output/review/; the coach and the hints:
# build/test-output/coach/; the Diagnostic on a Chess.com stand-in: build/test-output/diagnostic/.
# The desktop window's check of the application is the CTest desktop_app.
test-e2e: ui
	@timeout 900 node --test --test-concurrency=1 ui/tests/e2e/web_mirror.test.mjs ui/tests/e2e/app.test.mjs ui/tests/e2e/bot_match.test.mjs ui/tests/e2e/rooms.test.mjs ui/tests/e2e/review.test.mjs ui/tests/e2e/coach.test.mjs ui/tests/e2e/diagnostic.test.mjs

test-fuzz:
	@scripts/run-fuzzers.sh $(FUZZ)/bin $(FUZZ_SECONDS)

bench: native wasm
	@scripts/bench.sh

# Release packages in build/dist/ (keys and feed address: see scripts/package.sh).
package: bootstrap wasm ui
	@scripts/package.sh

# The local server runs beside the window and stops when the window closes.
run: native
	@$(BUILD)/bin/pawnforge-server & server=$$!; \
	trap 'kill $$server 2>/dev/null; wait $$server 2>/dev/null' EXIT; \
	$(BUILD)/bin/pawnforge_desktop

serve: native
	@$(BUILD)/bin/pawnforge-server

clean:
	rm -rf $(BUILD)
