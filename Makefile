# The two commands a player or a maintainer needs: `make run` and `make test`.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 100000

.PHONY: run test test-sanitize test-clang fuzz bench deps configure build

run: build
	./$(BUILD)/glimmerquake

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The game and core tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	$(MAKE) build BUILD=build-sanitize BUILD_TYPE=Debug CMAKE_FLAGS="-DGQ_SANITIZE=ON $(CMAKE_FLAGS)"
	cd build-sanitize && ctest --output-on-failure -j $(JOBS) -LE real

# The whole project built with clang, and the game and core tests run from that build.
test-clang: deps
	CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
	cmake --build build-clang -j $(JOBS)
	cd build-clang && ctest --output-on-failure -j $(JOBS) -LE real

# The libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer), each run for FUZZ_RUNS inputs.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGQ_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_RUNS)

bench: build
	bash bench/run-all.sh $(BUILD)

deps:
	bash tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)
