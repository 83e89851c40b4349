# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all bootstrap configure build test run screenshot bench clean fuzz test-sanitize

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure --timeout 300

run: build
	@scripts/run-demo $(BUILD)

screenshot: build
	@scripts/screenshot $(BUILD)

bench: build
	@scripts/run-benchmarks $(BUILD)

# The long runs: each libFuzzer target for FUZZ_SECONDS in its own clang
# build, then vantel logging a line fed at full speed for LOAD_SECONDS.
FUZZ_SECONDS ?= 60
LOAD_SECONDS ?= 60
fuzz: build
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz $(BUILD)-fuzz
	@cd $(BUILD) && VANTEL_LOAD_SECONDS=$(LOAD_SECONDS) QT_QPA_PLATFORM=offscreen bin/reliability_load_tests --gtest_brief=1

# The suite under ASan+UBSan ($(BUILD)-asan), the threaded tests under TSan ($(BUILD)-tsan).
test-sanitize: bootstrap
	@JOBS=$(JOBS) scripts/test-sanitize $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz
