# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# `make install PREFIX=/opt/vantel` (DESTDIR=... for a staging root).
PREFIX ?= /usr/local
# `make bench` and `make deb` build optimised, without the test binaries.
RELEASE ?= $(BUILD)-release

.PHONY: all bootstrap configure build test run screenshot bench clean fuzz test-sanitize install deb check-deb release

all: build

bootstrap:
	@scripts/bootstrap test

configure: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# ctest's own output, then a short summary (scripts/run-tests).
test: build
	@scripts/run-tests $(BUILD) $(JOBS)

run: build
	@scripts/bootstrap demo
	@scripts/run-demo $(BUILD)

screenshot: build
	@scripts/bootstrap demo
	@scripts/screenshot $(BUILD)

release:
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTEL_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

bench:
	@scripts/bootstrap bench
	@$(MAKE) --no-print-directory release
	@scripts/run-benchmarks $(RELEASE)

install: build
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the release build in $(RELEASE)/ (CPack; dependencies
# from the libraries the programs link, through dpkg-shlibdeps).
deb:
	@scripts/bootstrap package
	@$(MAKE) --no-print-directory release
	@cd $(RELEASE) && cpack -G DEB
	@ls $(RELEASE)/*.deb

# The package installed into a scratch root (or with dpkg -i in a fresh
# container) and its vantel --version run with no display.
check-deb: deb
	@scripts/check-deb $(RELEASE)

# The long runs: each libFuzzer target for FUZZ_SECONDS in its own clang
# build, then vantel logging a line fed at full speed for LOAD_SECONDS.
FUZZ_SECONDS ?= 60
LOAD_SECONDS ?= 60
fuzz: build
	@scripts/bootstrap fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz $(BUILD)-fuzz
	@cd $(BUILD) && VANTEL_LOAD_SECONDS=$(LOAD_SECONDS) QT_QPA_PLATFORM=offscreen tests/bin/reliability_load_tests --gtest_brief=1

# The suite under ASan+UBSan ($(BUILD)-asan), the threaded tests under TSan ($(BUILD)-tsan).
test-sanitize: bootstrap
	@JOBS=$(JOBS) scripts/test-sanitize $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz $(RELEASE)
