# make run   installs what is missing, builds and starts the viewer
# make test  the same set-up, then the whole suite (sanitizer build included),
#            under a private Xvfb when there is no display
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
CMAKE_FLAGS ?=

.PHONY: all deps build build-asan build-fuzz run test test-fast bench soak fuzz install clean

all: build

deps:
	@sh tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDLINE_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORDLINE_SANITIZE=ON -DORDLINE_WERROR=OFF -DCMAKE_CXX_FLAGS=-O1
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDLINE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

# On the caller's desktop; without a display the viewer says so and stops.
run: build
	./$(BUILD)/ordline

# The sanitizer suite runs first; the plain suite last, so the output ends with
# ctest's summary for the whole suite.
test: build build-asan build-fuzz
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
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
