# The whole set-up and test run in one command each:
#   make check   install missing build packages, build, run every test
#   make bench   the same build, then every operation against its floor
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHANBASE_WERROR=ON

.PHONY: all check bench deps clean

all: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/deps.sh base

check: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: all
	$(BUILD)/bench/chanbase_bench

clean:
	rm -rf $(BUILD)
