# The whole set-up and test run in one command each:
#   make check        install missing build packages, build, run every test
#                     natively, then under Wine for 32- and 64-bit Windows
#                     when MinGW-w64 and Wine are there (a plain SKIPPED line
#                     when not; CHANBASE_REQUIRE_WINDOWS=1 makes that fail)
#   make demo         install missing build packages, build the chanbase tool
#                     and show it at work on a synthetic sample database
#   make windows-sdk  the host-developer kit in out/ (folder and zip)
#   make bench        the native build, then every operation of the library
#                     against its floor on the same data
BUILD ?= build
BUILD_WIN32 ?= build-win32
BUILD_WIN64 ?= build-win64
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHANBASE_WERROR=ON
SDK_NAME := chanbase-windows-sdk
SDK_DIR := out/$(SDK_NAME)

export BUILD_WIN32 BUILD_WIN64 JOBS CMAKE_FLAGS SDK_DIR

.PHONY: all check check-native check-win32 check-win64 deps windows-deps \
        demo windows-sdk bench clean

all: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/deps.sh base cli

windows-deps:
	@tools/deps.sh windows

check: check-native check-win32 check-win64

check-native: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

check-win32: deps
	@tools/windows-suite.sh win32

check-win64: deps
	@tools/windows-suite.sh win64

# The build's progress is left out so the session reads; errors still show.
demo: deps
	@echo "building the chanbase tool in $(BUILD) ..."
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target chanbase_cli > /dev/null
	@tools/demo.sh $(BUILD)

windows-sdk: deps windows-deps
	rm -rf $(SDK_DIR) out/$(SDK_NAME).zip
	CHANBASE_REQUIRE_WINDOWS=1 tools/windows-suite.sh win32 configure sdk
	CHANBASE_REQUIRE_WINDOWS=1 tools/windows-suite.sh win64 configure sdk
	cd out && zip -qr $(SDK_NAME).zip $(SDK_NAME)
	@echo "kit: $(SDK_DIR)/ and out/$(SDK_NAME).zip"

bench: all
	$(BUILD)/bench/chanbase_bench

clean:
	rm -rf $(BUILD) $(BUILD_WIN32) $(BUILD_WIN64) $(SDK_DIR) out/$(SDK_NAME).zip
