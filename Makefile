# The whole set-up and test run in one command each:
#   make check   install missing build packages, build, run every test
#   make demo    install missing build packages, build the chanbase tool and
#                show it at work on a synthetic sample database
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHANBASE_WERROR=ON

.PHONY: all check deps clean demo

all: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/deps.sh base cli

check: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The build's progress is left out so the session reads; errors still show.
demo: deps
	@echo "building the chanbase tool in $(BUILD) ..."
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target chanbase_cli > /dev/null
	@tools/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD)
