# The whole set-up and test run in one command each:
#   make check        install missing build packages, build, run every suite:
#                     native, Python, install, 32- and 64-bit Windows under
#                     Wine, the editor's unit and browser tests; each one's
#                     log in $(BUILD)/check/, then a table of what each did
#                     and a verdict. A suite whose tools are missing is
#                     skipped (CHANBASE_REQUIRE_WINDOWS=1 or
#                     CHANBASE_REQUIRE_WEB=1 makes that fail)
#   make demo         install missing build packages, build the chanbase tool
#                     and show it at work on a synthetic sample database
#   make windows-sdk  the host-developer kit in out/ (folder and zip)
#   make dist         the release's files in out/dist/: the editor in one
#                     file, a Windows zip for people who edit a list, the
#                     host kit, the source tarball and SHA256SUMS
#   make check-sanitize   the native suite under ASan, UBSan and LSan
#   make fuzz         the fuzz targets for FUZZ_SECONDS, JOBS processes at
#                     once (build-fuzz)
#   make reliability  check-sanitize, fuzz and a long model run, then a
#                     summary of what they did
#   make bench        the native build, then every operation of the library
#                     against its floor on the same data, and the host's
#                     reads, load and moves against the library of
#                     BENCH_BASE (HEAD~1), and the tool's scripts against
#                     its tool
#   make web-build    the editor in the browser: the library compiled to
#                     WebAssembly behind a static page, in out/web/, and
#                     the same in one file, out/web/chanbase-editor.html
#   make web          the same, served on http://127.0.0.1:8765 until Ctrl+C
#   make check-web    the editor's unit tests and its end-to-end suite in
#                     headless Chromium (part of make check; a SKIPPED line
#                     without emscripten, Node and Chromium, an error with
#                     CHANBASE_REQUIRE_WEB=1)
#   make bench-web    the editor's speed in headless Chromium beside the
#                     page of BENCH_BASE, timed alternately, and the
#                     library's in WebAssembly against the native build
#   make deb          the Debian packages in out/, by dpkg-buildpackage from
#                     debian/: libchanbase1, libchanbase-tool1,
#                     libchanbase-dev, chanbase (tool, man pages, documents,
#                     the editor in one file and its menu entry) and
#                     python3-chanbase; then their test, lintian included
BUILD ?= build
BUILD_WIN32 ?= build-win32
BUILD_WIN64 ?= build-win64
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHANBASE_WERROR=ON
DEB_BUILD ?= build-deb
# Debian's python3 first, as the build's tests choose it: its packages
# (pytest, setuptools, wheel) are the ones tools/deps.sh installs.
DEBIAN_PYTHON := $(firstword $(wildcard /usr/bin/python3) python3)
SDK_NAME := chanbase-windows-sdk
SDK_DIR := out/$(SDK_NAME)

SAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
SANITIZERS ?= address,undefined
FUZZ_SECONDS ?= 60
# Sequences of the long model run, split over JOBS processes; the run in
# check does 12.
MODEL_SEQUENCES ?= 400
STATS_DIR ?= $(abspath $(SAN_BUILD))/reliability
CLANG_FLAGS = -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
              -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHANBASE_WERROR=ON
SYMBOLIZER := $(wildcard /usr/lib/llvm-14/bin/llvm-symbolizer)
export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
ifneq ($(SYMBOLIZER),)
export ASAN_SYMBOLIZER_PATH ?= $(SYMBOLIZER)
endif

export BUILD_WIN32 BUILD_WIN64 JOBS CMAKE_FLAGS SDK_DIR

.PHONY: all check check-native python-wheel check-win32 check-win64 deps windows-deps \
        demo windows-sdk bench clean deps-fuzz check-sanitize \
        fuzz-build fuzz model-long reliability deb web-deps web-build web \
        check-web bench-web dist

all: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/deps.sh base cli pkg

windows-deps:
	@tools/deps.sh windows

# Each suite's output goes to a log of its own under $(BUILD)/check/; the
# end is a table of the suites and a verdict (tools/check.sh).
check: deps
	@BUILD=$(BUILD) tools/check.sh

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

windows-sdk: deps windows-deps web-build
	rm -rf $(SDK_DIR) out/$(SDK_NAME).zip
	CHANBASE_REQUIRE_WINDOWS=1 tools/windows-suite.sh win32 configure sdk
	CHANBASE_REQUIRE_WINDOWS=1 tools/windows-suite.sh win64 configure sdk
	cd out && zip -qr $(SDK_NAME).zip $(SDK_NAME)
	@echo "kit: $(SDK_DIR)/ and out/$(SDK_NAME).zip"

deps-fuzz:
	@tools/deps.sh base pkg fuzz

check-sanitize: deps-fuzz
	cmake -S . -B $(SAN_BUILD) $(CLANG_FLAGS) -DCHANBASE_SANITIZE=$(SANITIZERS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

fuzz-build: deps-fuzz
	cmake -S . -B $(FUZZ_BUILD) $(CLANG_FLAGS) -DCHANBASE_SANITIZE=$(SANITIZERS) \
	      -DCHANBASE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target chanbase_fuzz_load \
	      chanbase_fuzz_calls chanbase_fuzz_names

# One fuzzing process per core (JOBS), the targets sharing them.
fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# The randomized comparison with the model, long, under the sanitizers.
model-long:
	cmake --build $(SAN_BUILD) -j $(JOBS) --target chanbase_model_test
	tools/model-long.sh $(SAN_BUILD)/tests/model/chanbase_model_test \
	  $(MODEL_SEQUENCES) $(JOBS)

reliability:
	rm -rf $(STATS_DIR)
	tools/reliability.sh "$(MAKE)" $(STATS_DIR)

# The five Debian packages in out/, built by dpkg-buildpackage from the
# source package debian/ in a copy of the tree (tools/deb.sh), then their
# test: fields, contents, lintian on the .changes, and each used from a
# scratch root (dpkg -x).
DEB_VERSION = $(shell dpkg-parsechangelog -S Version)
deb: deps web-deps
	JOBS=$(JOBS) tools/deb.sh $(DEB_BUILD) out
	tests/install/deb.sh out $(DEB_VERSION) cc $(DEBIAN_PYTHON) \
	  $(DEB_BUILD)/chanbase-$(DEB_VERSION)/debian/editor/chanbase-editor.html

# The release's files in out/dist/ (tools/dist.sh): the editor in one file,
# the zip for people on Windows, the host kit, the source tarball and
# SHA256SUMS; then their test, the zip's programs run under Wine.
DIST_DIR ?= out/dist
dist: windows-sdk
	tools/dist.sh $(DIST_DIR)
	tests/install/dist.sh $(DIST_DIR) $(BUILD_WIN64)/wine-run $(BUILD_WIN32)/wine-run

# The Python package as a wheel in out/, by Debian's python3 (the one the
# build's tests use), whichever python3 comes first on PATH.
python-wheel: deps
	$(DEBIAN_PYTHON) -m pip wheel --no-build-isolation --no-index --no-deps \
	  --wheel-dir out python/
	@ls out/chanbase-*.whl

# BENCH_BASE: the revision whose library the host's reads, the load and the
# moves are timed against, alternately in one process, whose tool the
# scripts of many edits are timed against, alternately, and whose page
# bench-web times beside this one.
BENCH_BASE ?= HEAD~1
bench: all
	$(BUILD)/bench/chanbase_bench
	bench/build-base.sh $(BUILD)/bench/base $(BENCH_BASE) tool
	$(BUILD)/bench/chanbase_bench_vs $(BUILD)/bench/base/libchanbase-base.so \
	  $$(readlink -f $(BUILD)/libchanbase.so)
	CHANBASE_BASE_TOOL=$$(readlink -f $(BUILD)/bench/base/chanbase-base) \
	  $(BUILD)/cli/bench/chanbase_tool_bench
	CHANBASE_LIBRARY=$(BUILD)/libchanbase.so.1 \
	  CHANBASE_TOOL_LIBRARY=$(BUILD)/capi/libchanbase-tool.so.1 \
	  /usr/bin/python3 python/bench/bench_binding.py $(BUILD)/cli/chanbase

web-deps:
	@tools/deps.sh web

web-build: deps web-deps
	@tools/web-suite.sh build

web: deps web-deps
	@tools/web-suite.sh serve

# The end-to-end tests compare the page's downloads with what the native
# chanbase writes for the same edits.
check-web: all
	@tools/web-suite.sh test

bench-web: all web-deps
	@BENCH_BASE=$(BENCH_BASE) tools/web-suite.sh bench

clean:
	rm -rf $(BUILD) $(BUILD_WIN32) $(BUILD_WIN64) $(SAN_BUILD) $(FUZZ_BUILD) \
	       $(DEB_BUILD) $(SDK_DIR) out/$(SDK_NAME).zip out/*.deb \
	       out/chanbase_*.changes out/chanbase_*.buildinfo $(DIST_DIR) \
	       build-web out/web
