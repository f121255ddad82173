# The two set-up commands for a fresh Debian 12 machine. Everything else is in
# scripts/ (benchmarks, the sanitizer build, screenshots).
JOBS ?= $(shell nproc)
PRESET ?= default

.PHONY: run test

run:
	@scripts/install-deps.sh
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)
	@scripts/run-game.sh build/$(PRESET)

test:
	@scripts/install-deps.sh
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)
	@ctest --preset $(PRESET) -j $(JOBS)
