# Two entry points for a fresh Debian 12 machine: `make run` and `make test`.
GEN := -G Ninja
JOBS ?= $(shell nproc)

.PHONY: run test deps build build-test bench clean

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS) --target zm_config_tool_qt

run: build
	scripts/run.sh build

build-test: deps
	cmake -S . -B build-test $(GEN) -DCMAKE_BUILD_TYPE=Debug -DZM_SANITIZE=ON
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target bench_link
	cd build-bench && ./bench_link

clean:
	rm -rf build build-test build-bench
