#!/usr/bin/env bash
# The editor in the browser: builds the WebAssembly module and the page, then
#   tools/web-suite.sh build    only that (out/web/)
#   tools/web-suite.sh test     and runs the wrapper's unit tests under Node
#                               and the end-to-end suite in headless Chromium
#   tools/web-suite.sh serve    and serves out/web/ on 127.0.0.1:$WEB_PORT
#   tools/web-suite.sh bench    and prints the speed table, against the page
#                               of BENCH_BASE (HEAD~1) timed alternately
# When emscripten, Node or Chromium is missing it says so and skips, with
# exit status 0; with CHANBASE_REQUIRE_WEB=1 a skip is an error.
# Environment: JOBS, WEB_BUILD (build-web), WEB_OUT (out/web, where the page
# goes), WEB_PORT (8765), BUILD (the
# native build, whose chanbase the tests compare with), CHROMIUM, and
# CHANBASE_WEB_REPORTS, a folder for the JUnit reports of the tests
# (web-unit.xml, web-browser.xml).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

step=${1:-test}
build=${WEB_BUILD:-build-web}
jobs=${JOBS:-$(nproc)}

have() { command -v "$1" >/dev/null 2>&1; }
chromium=${CHROMIUM:-}
if [ -z "$chromium" ]; then
  for c in chromium chromium-headless-shell; do
    if have "$c"; then chromium=$(command -v "$c"); break; fi
  done
fi
missing=()
have emcc || missing+=(emscripten)
have node || missing+=(nodejs)
have npm || missing+=(npm)
# The bundler wants Node 20.19 or newer (Debian 12's own is 18).
if have node && ! node -e 'const [a,b]=process.versions.node.split(".").map(Number);process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  missing+=("nodejs 20.19 or newer (found $(node --version))")
fi
[ -n "$chromium" ] || [ "$step" = build ] || [ "$step" = serve ] || missing+=(chromium)
if [ ${#missing[@]} -gt 0 ]; then
  msg="the web editor, for want of: ${missing[*]} (tools/deps.sh web installs them)"
  if [ "${CHANBASE_REQUIRE_WEB:-0}" = 1 ] || [ "$step" != test ]; then
    echo "ERROR: cannot build or test $msg" >&2
    exit 1
  fi
  echo "SKIPPED: $msg"
  exit 0
fi

# Debian's emscripten runs its JavaScript tools on the node in PATH, which
# does not look in Debian's module folder unless it is Debian's own node.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Vector instructions for the sums and copies, which every browser of the
# last years runs.
wasm_features="-msimd128 -mbulk-memory -flto"
mkdir -p "$build"
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCHANBASE_BUILD_TESTS=OFF -DCHANBASE_BUILD_CLI=OFF \
  -DCHANBASE_BUILD_BENCH=OFF -Wno-dev \
  "-DCMAKE_CXX_FLAGS=$wasm_features" "-DCMAKE_EXE_LINKER_FLAGS=$wasm_features" \
  > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j "$jobs" --target chanbase_web

cd web
# The lock file pins every package; install again only when it changed.
if [ ! -f node_modules/.package-lock.json ] ||
   [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
export CHANBASE_WEB_MODULE="$root/$build/web/chanbase.mjs"
mkdir -p "${WEB_OUT:-$root/out/web}"
CHANBASE_WEB_OUT=$(cd "${WEB_OUT:-$root/out/web}" && pwd)
export CHANBASE_WEB_OUT
npx tsc --noEmit -p .
# The service worker is typed as one, apart from the page (WebWorker, not DOM).
npx tsc --noEmit -p tsconfig.sw.json
npx vite build --logLevel warn
npx vite build --mode single --logLevel warn

port() {
  node -e "const s=require('net').createServer();s.listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})"
}

case $step in
  build)
    echo "the editor: ${CHANBASE_WEB_OUT#"$root/"}/ (index.html and its files; any web server serves them)"
    echo "the editor in one file: ${CHANBASE_WEB_OUT#"$root/"}/chanbase-editor.html (opens from the disk)" ;;
  serve)
    p=${WEB_PORT:-8765}
    echo "the editor: http://127.0.0.1:$p/  (Ctrl+C stops the server)"
    exec npx vite preview --host 127.0.0.1 --port "$p" --strictPort --logLevel warn ;;
  test)
    unit_reports=() browser_reporter=()
    if [ -n "${CHANBASE_WEB_REPORTS:-}" ]; then
      unit_reports=(--reporter=default --reporter=junit
                    "--outputFile.junit=$CHANBASE_WEB_REPORTS/web-unit.xml")
      browser_reporter=(--reporter=list,junit)
      export PLAYWRIGHT_JUNIT_OUTPUT_NAME=$CHANBASE_WEB_REPORTS/web-browser.xml
    fi
    echo "== the editor's wrapper under Node"
    CHANBASE_CLI="$root/${BUILD:-build}/cli/chanbase" npx vitest run "${unit_reports[@]}"
    echo "== the editor in headless Chromium ($chromium)"
    CHROMIUM="$chromium" CHANBASE_WEB_PORT=$(port) \
      CHANBASE_CLI="$root/${BUILD:-build}/cli/chanbase" \
      npx playwright test "${browser_reporter[@]}" ;;
  bench)
    # The page of BENCH_BASE, timed alternately with this one.
    base_out=$("$root/bench/build-web-base.sh" "$root/$build/base" "${BENCH_BASE:-HEAD~1}")
    echo "the build before: ${BENCH_BASE:-HEAD~1} ($base_out)"
    CHROMIUM="$chromium" CHANBASE_WEB_BASE_OUT="$base_out" \
      CHANBASE_NATIVE_OPS="$root/${BUILD:-build}/web/chanbase_web_ops" \
      CHANBASE_CLI="$root/${BUILD:-build}/cli/chanbase" \
      node bench/web-bench.mjs ;;
  *) echo "$0: unknown step $step" >&2; exit 2 ;;
esac
