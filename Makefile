# Build, test and run Mirdask. Everything goes through CMake; this file only names the steps.
#   make              build the tool alone (build/release/mirdask)
#   make run          build it and compare the shipped sample pair
#   make test         build and run the whole test suite, plainly and under ASan + UBSan
#                     (the sanitizer part ends with make fuzz-replay)
#   make fuzz-replay  build the fuzz targets with clang and run each once over its seed corpus
#   make coverage     build and run the test suite with gcov instrumentation (build/coverage)
#   make bench        time whole runs on a generated 450 by 450 pair (bench/run.sh)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
SANITIZE := build/sanitize
COVERAGE := build/coverage
FUZZ := build/fuzz
FUZZ_CXX ?= $(shell command -v clang++ || command -v clang++-14)
# Every program run in the sanitizer part gets these settings.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all run test test-release test-sanitize fuzz-replay coverage bench clean

all:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(RELEASE) -j $(JOBS) --target mirdask

run: all
	$(RELEASE)/mirdask -i1 examples/astronaut.ppm -i2 examples/astronaut-noisy.ppm -o build/astronaut-lum.pgm -dif lum

test: test-release test-sanitize

test-release:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRDASK_TESTS_REQUIRED=ON
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DMIRDASK_SANITIZE=ON -DMIRDASK_BENCH=OFF -DMIRDASK_TESTS_REQUIRED=ON
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-replay

# The libFuzzer targets (clang), each run once over its seed corpus in fuzz/corpus/: a regression
# test of seconds. fuzz/README.md says how to fuzz for longer.
fuzz-replay:
	@test -n "$(FUZZ_CXX)" || { echo "clang++ is needed for the fuzz targets (Debian: clang libclang-rt-dev)"; exit 1; }
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DMIRDASK_FUZZ=ON -DMIRDASK_TESTS=OFF -DMIRDASK_BENCH=OFF
	cmake --build $(FUZZ) -j $(JOBS)
	cd $(FUZZ)/fuzz && ctest --output-on-failure -j $(JOBS)

coverage:
	cmake -S . -B $(COVERAGE) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=--coverage -DMIRDASK_BENCH=OFF -DMIRDASK_TESTS_REQUIRED=ON
	cmake --build $(COVERAGE) -j $(JOBS)
	cd $(COVERAGE) && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRDASK_BENCH=ON
	cmake --build $(RELEASE) -j $(JOBS) --target mirdask makepair
	bench/run.sh $(RELEASE)/mirdask

clean:
	rm -rf build
