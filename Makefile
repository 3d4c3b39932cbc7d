# Two entry points for a fresh Debian 12 machine: `make run` and `make test`. Both install what is
# missing first; `make build` and the rest only build.
GEN := -G Ninja
JOBS ?= $(shell nproc)
# Packages are checked again only when the list in the script changes (or with `make deps`).
DEPS_STAMP := build-deps.stamp

.PHONY: run test deps build build-test bench package clean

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

build-test:
	cmake -S . -B build-test $(GEN) -DCMAKE_BUILD_TYPE=Debug -DZM_SANITIZE=ON
	cmake --build build-test -j $(JOBS)

test: $(DEPS_STAMP)
	$(MAKE) build-test
	cd build-test && ctest --output-on-failure -j $(JOBS)

bench: $(DEPS_STAMP)
	cmake -S . -B build-bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DZM_TESTS=OFF
	cmake --build build-bench -j $(JOBS) --target bench_link bench_lls bench_ble
	cd build-bench && ./bench_link && ./bench_lls && ./bench_ble

# The .deb from the Release tree of `make build` (tests off there, so only the tool, the simulator and the
# translations are built), checked as the package test checks it.
package: $(DEPS_STAMP)
	cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZM_TESTS=OFF
	cmake --build build -j $(JOBS)
	cd build && cpack -G DEB
	packaging/check-deb.sh build/zm-config-tool_*.deb

clean:
	rm -rf build build-test build-bench $(DEPS_STAMP)
