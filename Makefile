# The two commands a player or a maintainer needs: `make run` and `make test`.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: run test test-sanitize bench deps configure build

run: build
	./$(BUILD)/glimmerquake

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The game and core tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	$(MAKE) build BUILD=build-sanitize BUILD_TYPE=Debug CMAKE_FLAGS="-DGQ_SANITIZE=ON $(CMAKE_FLAGS)"
	cd build-sanitize && ctest --output-on-failure -j $(JOBS) -LE real

bench: build
	bash bench/run-all.sh $(BUILD)

deps:
	bash tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)
