# Thin wrapper around CMake. `make test` and `make demo` install what they need.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

BUILD_PKGS = g++ cmake make regina-rexx libregina3-dev
TEST_PKGS  = $(BUILD_PKGS) libgtest-dev libssl-dev

.PHONY: all build demo test deps-build deps-test clean

all: build

deps-build:
	@sh scripts/deps.sh $(BUILD_PKGS)

deps-test:
	@sh scripts/deps.sh $(TEST_PKGS)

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

clean:
	rm -rf $(BUILD)
