# Blurbwright: `make` builds build/blurbwright, `make run` starts it on a demo directory,
# `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
ifeq ($(SANITIZE),1)
BUILD := build-sanitize
CMAKE_FLAGS += -DBW_SANITIZE=ON -DBW_BENCH=OFF
endif

.PHONY: all deps build run test install bench fuzz clean demo format check-format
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

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

check-format:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz
