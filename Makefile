# The two commands of README.md, and the build trees they use.
#   make run   installs what is missing, builds (Release) and starts the program
#   make test  installs what is missing, builds both trees and the page (make web) and runs the
#              whole suite in each, the page's browser tests in the Release tree
RELEASE := build/release
SANITIZE := build/sanitize
WEB := build/web
JOBS := $(shell nproc)
# CI makes every warning an error.
WERROR := $(if $(filter true,$(CI)),ON,OFF)
CONFIGURE = cmake -S . -G Ninja -DMORAVEL_WERROR=$(WERROR)

.PHONY: all deps build web run test test-release test-sanitize deb bench fuzz soak clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	$(CONFIGURE) -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE)

# The browser page, build/web/moravel.html: one file with the program, the ball and the font.
# emscripten's compiler finds Debian's acorn through NODE_PATH when node is not Debian's own.
web: build
	NODE_PATH=/usr/share/nodejs emcmake $(CONFIGURE) -B $(WEB) -DCMAKE_BUILD_TYPE=Release \
		-DMORAVEL_BALL_BMP=$(abspath $(RELEASE))/bin/ball.bmp
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB)

run: build
	$(RELEASE)/bin/moravel

test-release: build web
	ctest --test-dir $(RELEASE) --output-on-failure -j $(JOBS)

test-sanitize: deps
	$(CONFIGURE) -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DMORAVEL_SANITIZE=ON
	cmake --build $(SANITIZE)
	ctest --test-dir $(SANITIZE) --output-on-failure -j $(JOBS)

test: test-release test-sanitize

# The Debian package, in build/deb.
deb: build
	cd $(RELEASE) && cpack -G DEB -B $(abspath build/deb)

# Figures and long runs, not part of the test suite.
bench: build web
	tools/bench.sh $(RELEASE)

fuzz: deps
	tools/fuzz.sh

soak: build
	tools/soak.sh $(RELEASE)

clean:
	rm -rf build
