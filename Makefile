# make run   installs what is missing, builds and starts the viewer
# make test  the same set-up, then the whole suite (sanitizer build and the
#            page's tests in headless chromium included), under a private Xvfb
#            when there is no display
# make web   the viewer as a web page (Debian's emscripten): build-web/site/
# make serve that page on http://127.0.0.1:$(PORT)/
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
WEB_BUILD := build-web
CMAKE_FLAGS ?=
PORT ?= 8000
# emcc's JavaScript optimiser needs Debian's node modules (acorn) on any node.
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: all deps web-deps build build-asan build-fuzz web serve run test test-fast bench soak fuzz install clean

all: build

deps:
	@sh tools/install-deps.sh

# The browser's tools (emscripten, chromium, the DevTools client) only for
# the web build and the tests, so that make run stays quick.
web-deps:
	@sh tools/install-deps.sh web

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDLINE_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORDLINE_SANITIZE=ON -DORDLINE_WERROR=OFF -DCMAKE_CXX_FLAGS=-O1
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDLINE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

# index.html, ordline.js and ordline.wasm in $(WEB_BUILD)/site: all a static server needs.
web: web-deps
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DORDLINE_WERROR=ON
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target ordline ordline-calc-node

serve: web
	@echo "ordline: serving $(WEB_BUILD)/site on http://127.0.0.1:$(PORT)/ (Ctrl+C stops)"
	cd $(WEB_BUILD)/site && /usr/bin/python3 -m http.server $(PORT) --bind 127.0.0.1

# On the caller's desktop; without a display the viewer says so and stops.
run: build
	./$(BUILD)/ordline

# The sanitizer suite runs first; the plain suite last, so the output ends with
# ctest's summary for the whole suite.
test: build build-asan build-fuzz web
	sh tools/with-display.sh sh -c '\
	  sh tools/fuzz-smoke.sh $(FUZZ_BUILD) && \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j 2 -LE e2e && \
	  ctest --test-dir $(BUILD) --output-on-failure -j 2'

test-fast: build
	sh tools/with-display.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	sh tools/with-display.sh ./$(BUILD)/ordline-bench

# Long randomized soak of the frame loop: make soak FRAMES=200000 SEED=1 MODE=mixed
FRAMES ?= 200000
SEED ?= 1
MODE ?= mixed
soak: build
	sh tools/with-display.sh ./$(BUILD)/ordline-soak $(FRAMES) $(SEED) $(MODE)

# Every libFuzzer target for FUZZ_SECONDS each over its seed corpus.
FUZZ_SECONDS ?= 600
fuzz: build-fuzz
	sh tools/fuzz-smoke.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
