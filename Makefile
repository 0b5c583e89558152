# Two entry points for a fresh Debian 12 machine: `make run` and `make test`.
# Both install what is missing first (scripts/setup-deps.sh), then configure and build.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test fuzz sanitize bench format clean

all: build

deps:
	@bash scripts/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)/src/marqeth

test: build
	@bash scripts/test.sh $(BUILD_DIR)

# Each fuzz target for FUZZ_SECONDS (clang build in build-fuzz); make test runs a short smoke of them.
FUZZ_SECONDS ?= 60
fuzz: deps
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan.
sanitize: deps
	@bash scripts/sanitize.sh

bench: deps
	@bash bench/run.sh

format:
	@find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
