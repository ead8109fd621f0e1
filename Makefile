# make demo: build and run the station against the built-in simulated TNC and satellite.
# make test: build and run every test.
BUILD ?= build
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps build test demo sanitize bench clean

all: build

deps:
	@tools/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target orblink
	@tools/demo-station $(BUILD)

sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DORBLINK_SANITIZE=ON -DORBLINK_WERROR=ON -DCMAKE_BUILD_TYPE=Debug"

bench: build
	@tools/run-benchmarks $(BUILD)

clean:
	rm -rf build build-sanitize
