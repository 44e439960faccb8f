# The two commands of README.md, and the build trees they use.
#   make run   installs what is missing, builds (Release) and starts the program
#   make test  installs what is missing, builds both Linux trees, the page (make web) and the
#              Windows programs (make windows) and runs the whole suite in each: the page's
#              browser tests in the Release tree, the Windows programs under Wine
RELEASE := build/release
SANITIZE := build/sanitize
WEB := build/web
WINDOWS := build/windows
JOBS := $(shell nproc)
# CI makes every warning an error.
WERROR := $(if $(filter true,$(CI)),ON,OFF)
CONFIGURE = cmake -S . -G Ninja -DMORAVEL_WERROR=$(WERROR)

.PHONY: all deps build web windows run test test-release test-sanitize test-windows deb bench fuzz \
	soak clean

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

# The Windows programs, cross-built with mingw-w64 (the pictures come from the Release tree),
# and what a teacher gets: dist/moravel-windows.zip and the installer dist/moravel-setup.exe.
windows: build
	$(CONFIGURE) -B $(WINDOWS) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DMORAVEL_ART_DIR=$(abspath $(RELEASE))/art -DMORAVEL_LINUX_BIN=$(abspath $(RELEASE))/bin
	cmake --build $(WINDOWS)
	mkdir -p dist
	cp $(WINDOWS)/dist/moravel-windows.zip $(WINDOWS)/dist/moravel-setup.exe dist/

# Its unit tests, the installer and the real window run under Wine.
test-windows: windows
	ctest --test-dir $(WINDOWS) --output-on-failure -j $(JOBS)

test: test-release test-sanitize test-windows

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
	rm -rf build dist
