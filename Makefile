# Thin wrapper over CMake presets; see README.md.
.PHONY: all deps build run test bench asan clang tsan fuzz format format-check release package web clean

all: build

deps:
	@scripts/setup-deps

build: deps
	cmake --preset dev
	cmake --build --preset dev

# Opens the window in the current folder, which holds its default.txt.
run: build
	./build/dev/ui/tbeam

test: build
	ctest --preset dev

# The benchmarks, in a few minutes; the batch's table of rates and ratios comes last.
bench: deps
	cmake --preset release
	cmake --build --preset release --target solver_bench demand_bench csv_bench number_bench
	./build/release/bench/solver_bench
	./build/release/bench/demand_bench
	./build/release/bench/number_bench
	./build/release/bench/csv_bench

asan: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# Everything built by clang++ 14, every test.
clang: deps
	cmake --preset clang
	cmake --build --preset clang
	ctest --preset clang

# tbeam-calc's batch, program and stream tests under ThreadSanitizer.
tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan

# Each fuzz target for FUZZ_SECONDS (scripts/fuzz).
FUZZ_SECONDS ?= 60
fuzz: deps
	scripts/fuzz $(FUZZ_SECONDS)

# Lays out every tracked C++ source as .clang-format says; format-check only looks.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	scripts/format-check

release: deps
	cmake --preset release
	cmake --build --preset release

# The Debian package, build/release/tbeam_<version>_<arch>.deb.
package: release
	cmake --build --preset release --target package

# The web page, build/dev/web/page: open its index.html from the file system.
web: deps
	cmake --preset dev
	cmake --build --preset dev --target web
	@echo "The page: build/dev/web/page/index.html"

clean:
	rm -rf build
