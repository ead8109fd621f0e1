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

.PHONY: all deps build program test demo install package sanitize bench clean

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

clean:
	rm -rf build build-sanitize
