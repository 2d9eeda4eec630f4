# Blurbwright: `make` builds build/blurbwright, `make run` starts it on a demo directory,
# `make test` builds and runs every test, `make install` installs it under DESTDIR + PREFIX,
# `make deb` builds the Debian package.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=
DEB_BUILD ?= build-deb
CMAKE_FLAGS ?=
ifeq ($(SANITIZE),1)
BUILD := build-sanitize
CMAKE_FLAGS += -DBW_SANITIZE=ON -DBW_BENCH=OFF
endif

.PHONY: all deps build run test install uninstall deb bench fuzz clean demo format check-format
MAKEFLAGS += --no-print-directory

all: build

# What a fresh machine lacks (the check alone takes a fraction of a second).
deps:
	@sh tools/install-deps

$(BUILD)/Makefile: | deps
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

# Only what the demo needs, so the browser is up soon on a fresh clone.
demo: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target blurbwright mkdemo
	$(BUILD)/mkdemo $(BUILD)/demo

run: demo
	cd $(BUILD)/demo && ../blurbwright

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 $(CTEST_FLAGS)

bench: build
	sh bench/run.sh $(BUILD)

fuzz:
	sh fuzz/run.sh

# Only under DESTDIR + PREFIX: the program, its default settings (which every user finds),
# the manual page and the shell completions. The list of what was installed stays in the
# build directory for uninstall.
install: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target blurbwright
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	cmake -DMANIFEST=$(BUILD)/install_manifest.txt -DDESTDIR="$(DESTDIR)" -P cmake/uninstall.cmake

# blurbwright_VERSION_ARCH.deb here, from a Release build of its own in $(DEB_BUILD).
deb: deps
	JOBS=$(JOBS) sh tools/build-deb $(DEB_BUILD) .

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

check-format:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz $(DEB_BUILD)
