#!/usr/bin/env bash
# The project's entry points:
#   ./dev.sh run   - the stand-in host showing the rural-property register on the demo database
#   ./dev.sh test  - every test, then again under AddressSanitizer + UndefinedBehaviorSanitizer
#                    (clang), each time on the embedded database and on a throwaway PostgreSQL server
#   ./dev.sh fuzz [SECONDS] - each fuzz target for SECONDS (default 60) in the sanitizer build,
#                    seeded from the inputs the tests hand the same readers
# Each installs what is missing, configures and builds incrementally.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev
  libcpp-httplib-dev libqrencode-dev libxlsxwriter-dev libminizip-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation2 poppler-utils zbar-tools xvfb
  postgresql libpq-dev libexpat1-dev libxml2-dev qt6-translations-l10n clang libclang-rt-14-dev
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# A throwaway PostgreSQL server of the tests' own (tools/pgtest.sh): exports VORDA_TEST_PG and
# stops the server and removes its folder when this script exits, also when a test fails.
with_test_server() {
  # shellcheck source=tools/pgtest.sh
  . "$root/tools/pgtest.sh"
  trap pgtest_stop EXIT
  pgtest_start
}

build() { # build <dir> [cmake options...]: configures a new folder, or one whose cache lacks an option;
          # builds only the targets in $targets when it is set
  local dir=$1; shift
  local configure=
  [ -f "$dir/build.ninja" ] || configure=yes
  for o in "$@"; do
    local name=${o%%=*}
    grep -qx "${name#-D}:[A-Z]*=${o#*=}" "$dir/CMakeCache.txt" 2>/dev/null || configure=yes
  done
  if [ -n "$configure" ]; then
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@"
  fi
  # shellcheck disable=SC2086
  cmake --build "$dir" --parallel "$(nproc)" ${targets:+--target $targets}
}

# The sanitizer pass, with the fuzz targets, on clang: GCC's undefined-behaviour checks leave
# float-to-integer overflow out, and libFuzzer is clang's. A folder configured for another
# compiler is made anew.
sanitizer_build() {
  if [ -f build-asan/CMakeCache.txt ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++" build-asan/CMakeCache.txt; then
    rm -rf build-asan
  fi
  CC=clang CXX=clang++ build build-asan -DCMAKE_BUILD_TYPE=Debug -DVORDA_SANITIZE=ON -DVORDA_FUZZ=ON
}

case "${1:-}" in
  run)
    shift
    install_missing
    # The host pulls in the module and every library the module loads; tests and benchmarks wait.
    targets=vorda_host build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec build/bin/vorda_host "$@"
    ;;
  test)
    install_missing
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Both passes run the server tests (the *_pg entries) on a throwaway server of their own.
    with_test_server
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir build --output-on-failure --parallel "$(nproc)"
    sanitizer_build
    # Leaks fail the run; the tests pick up tests/lsan.supp (libraries' start-up allocations).
    # They also leave the fuzz targets' seeds in build-asan/fuzz/seeds.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --label-exclude fuzz
    ;;
  fuzz)
    seconds=${2:-60}
    [[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 fuzz [SECONDS]" >&2; exit 2; }
    install_missing
    sanitizer_build
    # A failing target names its input under build-asan/fuzz/artifacts.
    VORDA_FUZZ_SECONDS=$seconds ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --label-regex fuzz
    ;;
  *)
    echo "usage: $0 run [host options] | test | fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
