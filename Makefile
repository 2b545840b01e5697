# Thin wrappers over the CMake presets. `make test` is what CI runs.
JOBS ?= $(shell nproc)
TEST_PRESETS := dev asan

.PHONY: all bootstrap configure-% build-% test test-% bench run fuzz format clean web web-serve

all: build-dev

bootstrap:
	@scripts/bootstrap

configure-%: bootstrap
	@cmake --preset $* >/dev/null

build-%: configure-%
	@cmake --build --preset $* -j $(JOBS)

test-%: build-%
	@ctest --preset $* -j $(JOBS)

test: $(addprefix test-,$(TEST_PRESETS))

bench: build-release
	@scripts/run-benchmarks build/release/bin

# libFuzzer targets (clang, only here): FUZZ_SECONDS each, FUZZ_JOBS at once.
FUZZ_SECONDS ?= 60
fuzz: bootstrap
	@scripts/bootstrap --fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz --target fuzz_targets -j $(JOBS)
	@scripts/run-fuzz build/fuzz/bin $(FUZZ_SECONDS)

run: build-release
	@scripts/run-game build/release/bin

# The browser version in build/web (the C libraries are built once, into ~/.cache/ropegame-web).
web: bootstrap
	@JOBS=$(JOBS) scripts/web-build

# Serves build/web on http://127.0.0.1:8080/ (PORT=... for another).
web-serve: web
	@scripts/web-serve build/web $(or $(PORT),8080)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
