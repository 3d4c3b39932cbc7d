# Two entry points for a fresh Debian 12 machine: `make run` and `make test`. Both install what is
# missing first; `make build` and the rest only build.
GEN := -G Ninja
JOBS ?= $(shell nproc)
# Packages are checked again only when the list in the script changes (or with `make deps`).
DEPS_STAMP := build-deps.stamp

.PHONY: run demo test deps build build-test build-default bench package fuzz clean

deps:
	scripts/install-deps.sh
	@touch $(DEPS_STAMP)

$(DEPS_STAMP): scripts/install-deps.sh
	scripts/install-deps.sh
	@touch $@

build:
	cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS) --target zm_config_tool_qt

run: $(DEPS_STAMP)
	$(MAKE) build
	scripts/run.sh build

# The tool on its built-in virtual adapter: every form with simulated equipment, no adapter needed.
demo: $(DEPS_STAMP)
	$(MAKE) build
	scripts/run.sh build --demo

build-test:
	cmake -S . -B build-test $(GEN) -DCMAKE_BUILD_TYPE=Debug -DZM_SANITIZE=ON
	cmake --build build-test -j $(JOBS)

# The project's defaults, as an IDE configures it on opening CMakeLists.txt (tests on, no sanitizer): CI builds
# it too so that this configuration cannot break unseen. ccache makes the second tree cheap.
build-default: $(DEPS_STAMP)
	cmake -S . -B build-default $(GEN)
	cmake --build build-default -j $(JOBS)

# The test run also needs a PostgreSQL server (the journal's test starts a throw-away cluster of it).
TEST_DEPS_STAMP := build-deps-test.stamp

$(TEST_DEPS_STAMP): scripts/install-deps.sh
	scripts/install-deps.sh test
	@touch $@

test: $(TEST_DEPS_STAMP)
	$(MAKE) build-test
	cd build-test && ctest --output-on-failure -j $(JOBS)

bench: $(DEPS_STAMP)
	cmake -S . -B build-bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DZM_TESTS=OFF
	cmake --build build-bench -j $(JOBS) --target bench_link bench_lls bench_ble bench_caps bench_journal
	cd build-bench && ./bench_link && ./bench_lls && ./bench_ble && ./bench_caps && ./bench_journal

# The .deb from the Release tree of `make build` (tests off there, so only the tool, the simulator and the
# translations are built), checked as the package test checks it.
package: $(DEPS_STAMP)
	cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZM_TESTS=OFF
	cmake --build build -j $(JOBS)
	cd build && cpack -G DEB
	packaging/check-deb.sh build/zm-config-tool_*.deb

# Every decoder's fuzz target under libFuzzer, FUZZ_SECONDS each (FUZZ_TARGETS="lls_framer ..." for some).
# Needs clang, which only this target installs; `make test` replays the same corpora without it.
FUZZ_SECONDS ?= 60
FUZZ_DEPS_STAMP := build-deps-fuzz.stamp

$(FUZZ_DEPS_STAMP): scripts/install-deps.sh
	scripts/install-deps.sh fuzz
	@touch $@

fuzz: $(FUZZ_DEPS_STAMP)
	cmake -S . -B build-fuzz-clang $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DZM_SANITIZE=ON -DZM_FUZZ=ON
	cmake --build build-fuzz-clang -j $(JOBS) --target fuzz_targets
	tests/fuzz/run_fuzz.sh build-fuzz-clang $(FUZZ_SECONDS)

clean:
	rm -rf build build-test build-default build-bench build-fuzz-clang $(DEPS_STAMP) $(TEST_DEPS_STAMP) $(FUZZ_DEPS_STAMP)
