#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   scripts/phone.sh run    install dependencies, build, run the setup program
#   scripts/phone.sh test   install dependencies, build, run every test (plain,
#                           then under ASan+UBSan and under TSan)
#   scripts/phone.sh quick|asan|tsan   one of those three runs alone
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 4)"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev libtinyxml-dev librapidxml-dev
  libcurl4-openssl-dev libldap2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pyftpdlib tftpd-hpa slapd ldap-utils
  xvfb xauth openssl ca-certificates
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() {
  local dir="$1"; shift
  cmake -S "$HERE" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$JOBS"
}

run_tests() {
  local dir="$1"
  (cd "$dir" && ctest -j "$JOBS" --output-on-failure --timeout 300)
}

asan_tests() {
  build "$HERE/build-asan" -DPHONE_SANITIZER=asan -DPHONE_BUILD_BENCH=OFF
  ASAN_OPTIONS="detect_leaks=1 abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
    run_tests "$HERE/build-asan"
}

tsan_tests() {
  build "$HERE/build-tsan" -DPHONE_SANITIZER=tsan -DPHONE_BUILD_BENCH=OFF
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_tests "$HERE/build-tsan"
}

cmd="${1:-test}"
case "$cmd" in
  deps)
    install_deps ;;
  build)
    install_deps; build "$HERE/build" ;;
  test)
    # Every test, then again under AddressSanitizer+UBSan and ThreadSanitizer.
    install_deps
    build "$HERE/build"; run_tests "$HERE/build"
    asan_tests
    tsan_tests ;;
  quick)
    install_deps; build "$HERE/build"; run_tests "$HERE/build" ;;
  asan)
    install_deps; asan_tests ;;
  tsan)
    install_deps; tsan_tests ;;
  bench)
    install_deps; build "$HERE/build" -DCMAKE_BUILD_TYPE=Release
    find "$HERE/build" -type f -name 'bench_*' -perm -u+x | sort | while read -r b; do
      echo "== $b"; "$b"
    done ;;
  run)
    install_deps; build "$HERE/build"
    if [ -x "$HERE/build/setupwizard/setupwizard" ]; then
      exec "$HERE/scripts/run-setupwizard.sh" "$HERE/build"
    else
      echo "== built every library; the setup program (setupwizard) is not built yet."
    fi ;;
  *)
    echo "usage: $0 run|test|quick|asan|tsan|bench|deps|build" >&2; exit 2 ;;
esac
