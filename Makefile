# Entry points for a fresh Debian 12 machine: `make run`, `make test` and `make package`.
# Each installs what its purpose needs first (scripts/setup-deps.sh), then configures and builds.
# `make configure` and `make build` only configure and build: they never call the package manager.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# CI fails on a compiler warning; elsewhere WERROR=ON asks for the same.
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)

.PHONY: all deps configure build run test package fuzz sanitize bench format tidy clean

all: build

# What `make test` needs: building, running and the test tools.
deps:
	@bash scripts/setup-deps.sh test

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON -DMARQETH_WERROR=$(WERROR)

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program: a newcomer's first start waits for no test.
run:
	@bash scripts/setup-deps.sh run
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=OFF
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target marqeth marqeth-pinyin
	@bash scripts/run.sh $(BUILD_DIR)/src/marqeth

# The tools first, then the formatting (it fails in seconds, before the build), the build, clang-tidy
# over what it compiled (minutes, before the half hour of tests): one after the other even under make -j.
test: deps
	@bash scripts/format.sh --check
	@$(MAKE) --no-print-directory build
	@bash scripts/tidy.sh $(BUILD_DIR)
	@bash scripts/test.sh $(BUILD_DIR)

# marqeth_<version>_amd64.deb from a release build in build-package; prints the path and lintian's verdict.
package:
	@bash scripts/setup-deps.sh package
	@JOBS=$(JOBS) bash scripts/package.sh

# Each fuzz target for FUZZ_SECONDS (clang build in build-fuzz); make test runs a short smoke of them.
FUZZ_SECONDS ?= 60
fuzz: deps
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan.
sanitize: deps
	@bash scripts/sanitize.sh

bench:
	@bash scripts/setup-deps.sh bench
	@bash bench/run.sh

format:
	@bash scripts/format.sh

# clang-tidy over src/ in the build tree (it needs the build's compile commands)
tidy: build
	@bash scripts/tidy.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
