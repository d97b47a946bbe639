# The commands a player or a maintainer needs: `make run` and `make test`; `make package` for a .deb.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 100000
WEB_BUILD ?= build-web
WEB_PORT ?= 8015
HALL_LISTEN ?= 127.0.0.1:8016

.PHONY: hall deps-hall page-icons web web-serve deps-web run test check-quick test-sanitize test-clang fuzz bench package screenshots architecture command-line-docs install deps deps-game configure configure-game build

# A player's set-up: only what the game needs, and only the game is built. A build folder that a
# developer configured with the tests keeps them.
run: configure-game
	cmake --build $(BUILD) -j $(JOBS) --target glimmerquake
	./$(BUILD)/glimmerquake

test: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Everything but the real window, the package and the browser: the game, machine and host tests, in
# seconds, with no display and no page built.
check-quick: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'real|release|web'

# The game in a browser: a static site in $(WEB_BUILD)/site/, built by Debian's emscripten.
web: deps-web
	bash tools/web-site.sh $(WEB_BUILD) $(JOBS) $(CMAKE_FLAGS)

# Serves the site on this machine only; any static web server can serve the folder.
web-serve: web
	@echo "Glimmerquake: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	cd $(WEB_BUILD)/site && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The hall of fame on this machine: the page and glimmerquake-hall built, serving the table and the game on
# http://$(HALL_LISTEN)/ with its entries in hall.sqlite in the working folder.
hall: deps-hall web
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DGQ_HALL=ON \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DGQ_BUILD_TESTS=OFF) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target glimmerquake-hall
	@echo "Glimmerquake hall of fame: http://$(HALL_LISTEN)/ (Ctrl+C stops the server)"
	./$(BUILD)/glimmerquake-hall --listen $(HALL_LISTEN) --database sqlite:hall.sqlite --site $(abspath $(WEB_BUILD))/site

# The game and machine tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	$(MAKE) build BUILD=build-sanitize BUILD_TYPE=Debug CMAKE_FLAGS="-DGQ_SANITIZE=ON $(CMAKE_FLAGS)"
	cd build-sanitize && ctest --output-on-failure -j $(JOBS) -LE 'real|release|web'

# The whole project built with clang, and the game and machine tests run from that build.
test-clang: deps
	CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
	cmake --build build-clang -j $(JOBS)
	cd build-clang && ctest --output-on-failure -j $(JOBS) -LE 'real|release|web'

# The libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer), each run for FUZZ_RUNS inputs.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGQ_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_RUNS)

bench: build web
	GQ_WEB_BUILD=$(abspath $(WEB_BUILD)) bash bench/run-all.sh $(BUILD)

# The Debian package, in $(BUILD)/packages/: dpkg-buildpackage on a copy of the sources, in the player's
# configuration (no test tool needed). A Debian build machine runs debian/rules with the game's tests.
package:
	bash tools/install-deps.sh package
	JOBS=$(JOBS) bash tools/build-package.sh $(BUILD)/packages

# The README's screenshots, played by the game into docs/.
screenshots: build
	cmake --build $(BUILD) --target screenshots

# The browser page's icons, drawn from the craft into web/icons/.
page-icons: build
	cmake --build $(BUILD) --target page_icons

# docs/architecture.md's picture of the layers, drawn from the build's own links.
architecture: deps
	bash tools/layers-picture.sh write

# The keys and options of the README and the manual page, written from the help's one description.
command-line-docs: configure
	cmake --build $(BUILD) -j $(JOBS) --target command_line_docs

install: configure-game
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD)

deps:
	bash tools/install-deps.sh test

deps-web:
	bash tools/install-deps.sh web

deps-hall:
	bash tools/install-deps.sh hall

deps-game:
	bash tools/install-deps.sh game

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DGQ_BUILD_TESTS=ON -DGQ_WEB_BUILD=$(abspath $(WEB_BUILD)) $(CMAKE_FLAGS)

configure-game: deps-game
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DGQ_BUILD_TESTS=OFF) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)
