#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   scripts/phone.sh run    install dependencies, build the setup program, run it
#                           on a virtual display through three flows, saving a
#                           picture of every page in demo-screens/<flow>/
#   scripts/phone.sh test   install dependencies, build, run every test (plain,
#                           then under ASan+UBSan and under TSan)
#   scripts/phone.sh quick|asan|tsan   one of those three runs alone
#   scripts/phone.sh bench  build the benchmarks in build-bench (Release), run them
#   scripts/phone.sh fuzz   build the fuzz targets (clang, build-fuzz), run each over
#                           its corpus and for a short random run
#   scripts/phone.sh deps|build        install only / install and build only
#   scripts/phone.sh format-check      every C++ file formatted as .clang-format says
#   scripts/phone.sh format            formats every C++ file in place
#   scripts/phone.sh tidy              clang-tidy (.clang-tidy) over every source the plain
#                           tree compiles (libraries, tests, benchmarks, fuzz harnesses);
#                           any finding fails. Not part of "test": 6-8 minutes on 8 jobs.
#
# Installing the packages needs root: as root the script runs apt-get itself,
# as an ordinary user it uses sudo when sudo exists and otherwise stops with
# the command to run as root. Nothing is installed (and no root is needed)
# when every package is already there. Services that come with the packages
# (slapd) are neither started nor left enabled: the tests start their own
# servers on 127.0.0.1.
#
# PHONE_JOBS sets the number of parallel build and test jobs (default: nproc).
# "test" checks first that every C++ file is formatted as .clang-format says;
# PHONE_FORMAT_CHECK=0 leaves that check out.
# PHONE_TIDY_TREE is the build tree "tidy" configures and reads (default: build).
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${PHONE_JOBS:-$(nproc 2>/dev/null || echo 4)}"
FORMAT_CHECK="${PHONE_FORMAT_CHECK:-1}"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev libtinyxml-dev librapidxml-dev
  libcurl4-openssl-dev libldap2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pyftpdlib slapd ldap-utils
  xvfb xauth openssl ca-certificates
  xdotool imagemagick fonts-dejavu-core
  clang-format clang-tidy
)
# Packages that bring a system service, and that service's name.
declare -A SERVICES=([slapd]=slapd)

# Runs a command as root: directly when we are root, through sudo when it
# exists; otherwise says what to do and stops.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "== installing packages needs root, and sudo is not installed." >&2
    echo "   Run as root:  bash $HERE/scripts/phone.sh deps" >&2
    echo "   then run this command again as yourself." >&2
    exit 1
  fi
}

# Keeps the services of the packages installed now from running: while
# apt-get runs, a policy-rc.d refuses every service start; afterwards each
# such service is stopped and disabled, so it does not start at boot either.
install_without_services() {
  local policy=/usr/sbin/policy-rc.d own_policy=0
  if ! as_root test -e "$policy"; then
    as_root sh -c "printf '#!/bin/sh\n# phone.sh: no service starts while installing\nexit 101\n' > $policy && chmod 755 $policy"
    own_policy=1
  fi
  local rc=0
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" || rc=$?
  if [ "$own_policy" -eq 1 ]; then as_root rm -f "$policy"; fi
  [ "$rc" -eq 0 ] || return "$rc"
  local p svc
  for p in "$@"; do
    svc="${SERVICES[$p]:-}"
    [ -n "$svc" ] || continue
    if command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
      as_root systemctl disable --now "$svc" >/dev/null 2>&1 || true
    else
      as_root service "$svc" stop >/dev/null 2>&1 || true
      if command -v update-rc.d >/dev/null 2>&1; then as_root update-rc.d "$svc" disable >/dev/null 2>&1 || true; fi
    fi
    echo "== $svc was installed but is not running and not enabled (the tests start their own)"
  done
}

install_deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "== installing (needs root): ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    install_without_services "${missing[@]}"
  fi
}

# Each step returns at the first failure (also where the caller tests the
# result, which turns "set -e" off).
configure() {
  local dir="$1"; shift
  cmake -S "$HERE" -B "$dir" -G Ninja "$@" || return 1
}

build() {
  local dir="$1"; shift
  configure "$dir" "$@" || return 1
  cmake --build "$dir" -j "$JOBS" || return 1
}

run_tests() {
  local dir="$1"
  (cd "$dir" && ctest -j "$JOBS" --output-on-failure --timeout 300) || return 1
}

plain_tests() {
  build "$HERE/build" || return 1
  run_tests "$HERE/build" || return 1
}

asan_tests() {
  build "$HERE/build-asan" -DPHONE_SANITIZER=asan -DPHONE_BUILD_BENCH=OFF || return 1
  ASAN_OPTIONS="detect_leaks=1 abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
    run_tests "$HERE/build-asan" || return 1
}

tsan_tests() {
  build "$HERE/build-tsan" -DPHONE_SANITIZER=tsan -DPHONE_BUILD_BENCH=OFF || return 1
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_tests "$HERE/build-tsan" || return 1
}

# The C++ files of the project (build trees left out).
cxx_files() {
  if git -C "$HERE" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$HERE" ls-files -- '*.cpp' '*.h' | sed "s|^|$HERE/|"
  else
    find "$HERE" -path "$HERE/build*" -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print
  fi
}

format_check() {
  local out
  out="$(cxx_files | xargs -r clang-format --style=file --dry-run 2>&1 | grep -c 'warning:' || true)"
  if [ "$out" != "0" ]; then
    cxx_files | xargs -r clang-format --style=file --dry-run 2>&1 | grep 'warning:' | cut -d: -f1 | sort -u >&2
    echo "== $out lines differ from .clang-format (scripts/phone.sh format fixes them)" >&2
    return 1
  fi
  echo "== every C++ file is formatted"
}

# clang-tidy over the project's .cpp files in the tree's compile database: the
# libraries, platform/, setupwizard/, the tests, the benchmarks and the fuzz
# harnesses (built there for their regression runs). A file no target compiles
# has no compile command and is left out. The widget tests include the code
# Qt's moc generates, so the tree's autogen targets are built first. Every
# finding counts (--warnings-as-errors), not only clang's errors.
tidy_check() {
  local dir="${PHONE_TIDY_TREE:-$HERE/build}"
  configure "$dir" || return 1
  local autogen
  autogen="$(cmake --build "$dir" --target help | sed -n 's/^\([A-Za-z0-9_]*_autogen\):.*/\1/p' | sort -u)"
  if [ -n "$autogen" ]; then
    # shellcheck disable=SC2086  # one target name a word
    cmake --build "$dir" -j "$JOBS" --target $autogen || return 1
  fi
  local compiled log="$dir/tidy.log" rc=0 findings
  compiled="$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$dir/compile_commands.json" | sort -u)"
  cxx_files | grep '\.cpp$' | grep -Fx -f <(printf '%s\n' "$compiled") |
    xargs -r -P "$JOBS" -n 4 clang-tidy -p "$dir" --quiet --warnings-as-errors='*' >"$log" 2>&1 || rc=$?
  # clang's own count of the warnings the filter hid is left out.
  grep -v -E '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$' "$log" >&2 || true
  findings="$(grep -c -E '^/.*:[0-9]+:[0-9]+: (warning|error):' "$log" || true)"
  if [ "$rc" -ne 0 ]; then
    echo "== clang-tidy: $findings findings (above; the whole output in $log)" >&2
    return 1
  fi
  echo "== clang-tidy: no finding"
}

# The fuzz targets (fuzz/targets.cmake): built with clang in their own tree,
# each run over its seed corpus and regression inputs, then for a short
# random run (FUZZ_SECONDS each, default 20) on a scratch copy of its corpus.
fuzz_targets() {
  if ! command -v clang++ >/dev/null 2>&1 || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    echo "== installing clang and libFuzzer (needs root)"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
  fi
  local dir="$HERE/build-fuzz" seconds="${FUZZ_SECONDS:-20}"
  cmake -S "$HERE/fuzz" -B "$dir" -G Ninja -DFUZZ_JOBS="$JOBS" || return 1
  local targets t failed=()
  cmake --build "$dir" || echo "== some fuzz targets did not build (named below)" >&2
  targets="$(sed -n '/^set(PHONE_FUZZ_TARGETS/,/)/p' "$HERE/fuzz/targets.cmake" | tr -d '()' | sed 's/setPHONE_FUZZ_TARGETS//')"
  for t in $targets; do
    local exe="$dir/phone/fuzz_$t" scratch="$dir/work/$t"
    if [ ! -x "$exe" ]; then echo "== fuzz_$t did not build" >&2; failed+=("$t"); continue; fi
    rm -rf "$scratch"; mkdir -p "$scratch"
    cp -r "$HERE/fuzz/corpus/$t/." "$scratch/" 2>/dev/null || true
    local inputs=("$HERE/fuzz/corpus/$t")
    [ -d "$HERE/fuzz/regressions/$t" ] && inputs+=("$HERE/fuzz/regressions/$t")
    echo "== fuzz_$t: corpus and regressions"
    if ! (cd "$dir" && ASAN_OPTIONS="detect_leaks=1" "$exe" -runs=0 "${inputs[@]}" >"$dir/$t.corpus.log" 2>&1); then
      echo "== fuzz_$t failed on its corpus: $dir/$t.corpus.log" >&2; failed+=("$t"); continue
    fi
    echo "== fuzz_$t: random run of ${seconds}s"
    if ! (cd "$dir" && ASAN_OPTIONS="detect_leaks=1" "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          -artifact_prefix="$dir/$t-" "$scratch" >"$dir/$t.run.log" 2>&1); then
      echo "== fuzz_$t found an input: $dir/$t.run.log (kept as $dir/$t-*)" >&2; failed+=("$t")
    fi
  done
  if [ "${#failed[@]}" -gt 0 ]; then echo "== fuzz targets with findings: ${failed[*]}" >&2; return 1; fi
  echo "== every fuzz target ran its corpus and a random run without a finding"
}

# The benchmark programs of a configured tree.
bench_targets() {
  cmake --build "$1" --target help | sed -n 's/^\(bench_[A-Za-z0-9_]*\):.*/\1/p' | sort -u
}

cmd="${1:-test}"
case "$cmd" in
  deps)
    install_deps ;;
  build)
    install_deps; build "$HERE/build" ;;
  test)
    # All three runs, even when one fails; the summary says which failed.
    install_deps
    failed=()
    if [ "$FORMAT_CHECK" = 1 ]; then format_check || failed+=(format); fi
    plain_tests || failed+=(plain)
    asan_tests || failed+=(asan)
    tsan_tests || failed+=(tsan)
    if [ "${#failed[@]}" -gt 0 ]; then
      echo "== test runs that failed: ${failed[*]}" >&2
      exit 1
    fi
    echo "== every test passed: plain, ASan+UBSan and TSan" ;;
  quick)
    install_deps; plain_tests ;;
  format-check)
    install_deps; format_check ;;
  format)
    install_deps; cxx_files | xargs -r clang-format --style=file -i ;;
  tidy)
    install_deps; tidy_check ;;
  asan)
    install_deps; asan_tests ;;
  tsan)
    install_deps; tsan_tests ;;
  fuzz)
    install_deps; fuzz_targets ;;
  bench)
    # Its own Release tree: the type of the normal build never changes.
    install_deps
    configure "$HERE/build-bench" -DCMAKE_BUILD_TYPE=Release -DPHONE_BUILD_BENCH=ON
    mapfile -t benches < <(bench_targets "$HERE/build-bench")
    if [ "${#benches[@]}" -eq 0 ]; then echo "== no benchmark programs"; exit 0; fi
    cmake --build "$HERE/build-bench" -j "$JOBS" --target "${benches[@]}"
    for b in "${benches[@]}"; do
      exe="$(find "$HERE/build-bench" -type f -name "$b" -perm -u+x | head -n 1)"
      echo "== $exe"; "$exe"
    done ;;
  run)
    # Builds only what it runs: the setup program and what it loads.
    install_deps
    configure "$HERE/build"
    # (The list read whole first: grep -q would stop the listing early.)
    targets="$(cmake --build "$HERE/build" --target help)"
    if grep -q '^setupwizard:' <<<"$targets"; then
      # The program, the sample-root tool and the provisioning stand-in.
      cmake --build "$HERE/build" -j "$JOBS" --target setupwizard setupwizard_sample_root pentrow_standin
      exec bash "$HERE/scripts/run-setupwizard.sh" "$HERE/build"
    else
      echo "== the setup program (setupwizard) is not in this build tree: nothing to run." >&2
      echo "   It needs the zero-touch library (Olvane/); 'scripts/phone.sh build' builds every library." >&2
      exit 1
    fi ;;
  *)
    echo "usage: $0 run|test|quick|asan|tsan|fuzz|bench|deps|build|format-check|format|tidy" >&2; exit 2 ;;
esac
