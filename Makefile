# Build, test and run Mirdask. Everything goes through CMake; this file only names the steps.
#   make           build the tool alone (build/release/mirdask)
#   make run       build it and compare the shipped sample pair
#   make test      build and run the whole test suite, plainly and under ASan + UBSan
#   make coverage  build and run the test suite with gcov instrumentation (build/coverage)
#   make bench     time whole runs on a generated 450 by 450 pair (bench/run.sh)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
SANITIZE := build/sanitize
COVERAGE := build/coverage
# Every program run in the sanitizer part gets these settings.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all run test test-release test-sanitize coverage bench clean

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
