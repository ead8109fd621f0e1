# make demo: build and run the station against the built-in simulated TNC and satellite.
# make test: build and run every test.
# make install [PREFIX=/usr/local] [DESTDIR=...]: the program, manual pages, examples.
# make package: a Debian package (build/orblink_VERSION_ARCH.deb).
BUILD ?= build
PREFIX ?= /usr/local
DESTDIR ?=
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4

.PHONY: all deps build program test demo install package sanitize bench fuzz fuzz-corpus clean

all: build

deps:
	@tools/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

program: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target orblink

demo: program
	@tools/demo-station $(BUILD)

install: program
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: program
	cd $(BUILD) && cpack -G DEB

sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DORBLINK_SANITIZE=ON -DORBLINK_WERROR=ON -DCMAKE_BUILD_TYPE=Debug"

bench: build
	@JOBS=$(JOBS) tools/run-benchmarks $(BUILD)

# The libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) of tests/fuzz,
# each run for FUZZ_SECONDS on its seed corpus.
fuzz:
	@tools/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DORBLINK_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	@tools/run-fuzzers build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Writes the seed corpora in tests/fuzz/corpus afresh.
fuzz-corpus:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DORBLINK_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_corpus
	build-fuzz/tests/fuzz/fuzz_corpus tests/fuzz/corpus

clean:
	rm -rf build build-sanitize build-fuzz
