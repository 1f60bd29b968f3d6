# The two commands of the README:
#   make run   set up, build and start the application
#   make test  set up, build and run every test suite
SHELL := /bin/bash
.DEFAULT_GOAL := run
UI := ui
NPM_RUN := cd $(UI) && npx --no-install

.PHONY: run test setup page page-check page-test browser-test

setup:
	@scripts/setup

## The page ------------------------------------------------------------------

page: setup
	$(NPM_RUN) vite build

page-check: setup
	$(NPM_RUN) tsc -p .
	$(NPM_RUN) eslint --max-warnings 0 .
	$(NPM_RUN) prettier --check .

page-test: setup
	$(NPM_RUN) vitest run

# The built page in Debian's Chromium, served on 127.0.0.1 (e2e/).
browser-test: page
	timeout 600 node e2e/run.mjs

## Top-level commands ---------------------------------------------------------

run: page
	@echo "Serving the page on http://127.0.0.1:4173/ (Ctrl+C stops)"
	$(NPM_RUN) vite preview --host 127.0.0.1 --port 4173 --strictPort

test: page-check page-test browser-test
	@echo "All test suites passed."
