# Velmora: one entry point for building, running, testing and benchmarking.
#   make run    build everything and start the program
#   make test   every test: type check, lint, unit tests, browser end-to-end tests, C++ tests
#   make bench  benchmarks that print figures
#   make fuzz   fuzzers over file names, asset paths and Boox notebooks, printing their counts
SHELL := /bin/bash
.SHELLFLAGS := -eo pipefail -c
.DEFAULT_GOAL := run
MAKEFLAGS += --no-print-directory

# The project's own Node.js comes first: tools/setup.sh installs it there when the system's is too old
# (also during this run, so the folder is named whether it exists yet or not).
export PATH := $(CURDIR)/.tools/node/bin:$(PATH)

CMAKE_DIR := build/cmake
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
HAVE_CXX := $(wildcard font/CMakeLists.txt host/CMakeLists.txt)

.PHONY: setup configure font web native build run test typecheck lint unit e2e ctest asan bench fuzz

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(CMAKE_DIR) -DCMAKE_BUILD_TYPE=Release --log-level=WARNING >/dev/null

# The glyph font comes first: the page build embeds it, the host embeds the page.
font: configure
	@if [ -f font/CMakeLists.txt ]; then cmake --build $(CMAKE_DIR) --target font -j $(JOBS); fi

web: font
	@npx vite build --logLevel warn

native: web
	@if [ -n "$(HAVE_CXX)" ]; then cmake --build $(CMAKE_DIR) -j $(JOBS); fi

build: native

run: build
	@bash tools/run.sh

typecheck: setup
	@echo "== type check"
	@npx tsc --noEmit -p tsconfig.json

lint: setup
	@echo "== lint"
	@npx eslint --max-warnings 0 .
	@npx prettier --check . --log-level warn
	@clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.hpp' | grep -E '^(font|host|bench/host)/')

unit: setup font
	@echo "== unit tests"
	@NO_COLOR=1 npx vitest run

e2e: build
	@echo "== browser end-to-end tests"
	@npx playwright test

ctest: build asan
	@if [ -n "$(HAVE_CXX)" ]; then echo "== C++ tests"; ctest --test-dir $(CMAKE_DIR) --output-on-failure -j $(JOBS); fi

# The host's portable library and its unit tests under AddressSanitizer and UBSan.
ASAN_DIR := build/cmake-asan
asan: setup
	@if [ -f host/CMakeLists.txt ]; then echo "== C++ tests under AddressSanitizer and UBSan"; \
	  cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=address,undefined --log-level=WARNING >/dev/null; \
	  cmake --build $(ASAN_DIR) -j $(JOBS); \
	  ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS); fi

# Each step stops the run on failure; the runners' own summaries close the output.
test: typecheck lint unit e2e ctest

bench: build
	@bash tools/bench.sh

fuzz: setup
	@bash tools/fuzz.sh
