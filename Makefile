# Thin wrapper around CMake. `make test` and `make demo` install what they need.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

BUILD_PKGS = g++ cmake make regina-rexx libregina3-dev
TEST_PKGS  = $(BUILD_PKGS) libgtest-dev libssl-dev
BENCH_PKGS = $(BUILD_PKGS) libbenchmark-dev libssl-dev gnuplot-nox python3

.PHONY: all build demo test bench deps-build deps-test deps-bench clean

all: build

deps-build:
	@sh scripts/deps.sh $(BUILD_PKGS)

deps-test:
	@sh scripts/deps.sh $(TEST_PKGS)

deps-bench:
	@sh scripts/deps.sh $(BENCH_PKGS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: deps-build $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	LD_LIBRARY_PATH=$(CURDIR)/$(BUILD) regina examples/demo.rexx $(FILES)

test: deps-test $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DQAV_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Writes doc/performance.md and doc/performance.png.
bench: deps-bench $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DQAV_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	python3 bench/report.py $(CURDIR)/$(BUILD) $(CURDIR)

clean:
	rm -rf $(BUILD)
