# Thin wrappers around CMake; every target installs what is missing first: what building and
# running need, and for the test targets also what only the tests need.
BUILD_DIR      ?= build
SANITIZE_DIR   ?= build-sanitize
FUZZ_DIR       ?= build-fuzz
FUZZ_SECONDS   ?= 60
JOBS           ?= $(shell nproc)
CMAKE_FLAGS    ?=

.PHONY: all deps deps-test configure build build-app test test-sanitizers fuzz run bench clean format

all: build

deps:
	@bash scripts/install-deps.sh

deps-test: deps
	@bash scripts/install-deps.sh test

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what running needs: the tests and benchmarks are built by `make test` and `make bench`.
build-app: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target kelvo

test: deps-test build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-sanitizers: deps-test
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

fuzz:
	@bash scripts/install-deps.sh fuzz
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DKELVO_FUZZ=ON -DKELVO_WERROR=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_terminal_parser fuzz_terminal_engine
	@bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

run: build-app
	@bash scripts/run.sh $(BUILD_DIR)

bench: build
	@bash scripts/install-deps.sh bench
	@bash scripts/bench.sh $(BUILD_DIR)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
