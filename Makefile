# Thin wrapper over CMake. `make play` builds and starts the game on the sample data;
# `make test` builds with the sanitizers and runs every test headless.
JOBS ?= $(shell nproc)
RELEASE_DIR ?= build/release
TEST_DIR ?= build/test
# The sanitizer test build uses clang 14: GCC takes longer to compile code with the sanitizers.
TEST_CC ?= clang-14
TEST_CXX ?= clang++-14

.PHONY: play build test bench deps clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRACING_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target racing sample_data

play: build
	scripts/play.sh $(RELEASE_DIR)

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRACING_SANITIZE=ON -DRACING_BENCH=OFF \
	  -DCMAKE_C_COMPILER=$(TEST_CC) -DCMAKE_CXX_COMPILER=$(TEST_CXX)
	cmake --build $(TEST_DIR) -j $(JOBS)
	scripts/run-tests.sh $(TEST_DIR)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRACING_TESTS=OFF
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
