# The two commands of the README:
#   make run   set up, build and start the application
#   make test  set up, build and run every test suite
SHELL := /bin/bash
.DEFAULT_GOAL := run
UI := ui
NPM_RUN := cd $(UI) && npx --no-install

.PHONY: run test setup page page-check page-test browser-test host host-check host-test e2e install
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

setup:
	@scripts/setup

## The page ------------------------------------------------------------------

page: setup
	$(NPM_RUN) vite build

page-check: setup
	$(NPM_RUN) tsc -p .
	$(NPM_RUN) eslint --max-warnings 0 .
	$(NPM_RUN) prettier --check .

# The reports' tests embed the report font, which the page's build makes (cached).
page-test: setup
	scripts/report-font
	$(NPM_RUN) vitest run

# The built page in Debian's Chromium, served on 127.0.0.1 (tests/browser/).
browser-test: page
	timeout 1800 node tests/browser/run.mjs

## The host -------------------------------------------------------------------

# The executable embeds dist/, so the page is built first.
host: page
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# C and C++ formatting of the host, its tests and the build helpers, by .clang-format.
HOST_FORMAT_FILES = $(shell find src tests -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \
  -o -name '*.hpp' \) 2>/dev/null | sort) $(wildcard scripts/*.cpp)

host-check: setup
	@clang-format --dry-run --Werror $(HOST_FORMAT_FILES) && echo "host-check: $(words $(HOST_FORMAT_FILES)) files formatted"

host-test: host
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The real executable under Xvfb with a temporary HOME (tests/e2e/run.sh).
e2e: host
	timeout 1800 tests/e2e/run.sh $(BUILD)

# Installs the executable, its desktop entry and icons (PREFIX=/usr/local by default).
install: host
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

## Top-level commands ---------------------------------------------------------

run: host
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display to open the window on (DISPLAY is not set)."; \
	  echo "Run it from a desktop session, or under a virtual one: xvfb-run -a make run"; \
	  exit 1; \
	fi
	$(BUILD)/kestrane-calculator

test: page-check host-check page-test browser-test host-test e2e
	@echo "All test suites passed."
