#!/usr/bin/env bash
# Builds the whole suite with a sanitizer and runs every test with it.
# Usage: scripts/sanitize.sh [address|thread] [ctest arguments...]
#
#   address  AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer, in build-asan/
#   thread   ThreadSanitizer, in build-tsan/
#
# The folder can be changed with YM_SANITIZE_BUILD_DIR; CMAKE_BUILD_PARALLEL_LEVEL (default 3)
# limits the build's jobs and YM_SANITIZE_JOBS (default 3) the tests run at once. Any report
# fails the test that printed it: a memory error, undefined behaviour, a leak at exit or a data
# race. The only reports let through are named in scripts/sanitize/<sanitizer>.supp, each with
# its reason. Extra arguments go to ctest (e.g. -R test_core_push).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-address}
shift || true

case $kind in
  address)
    build=${YM_SANITIZE_BUILD_DIR:-$root/build-asan}
    # Undefined behaviour stops the program like a memory error does, so that ctest sees it.
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    ;;
  thread)
    build=${YM_SANITIZE_BUILD_DIR:-$root/build-tsan}
    flags="-fsanitize=thread"
    ;;
  *)
    echo "usage: $0 [address|thread] [ctest arguments...]" >&2
    exit 2
    ;;
esac

bash "$root/scripts/bootstrap.sh"

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# g++ warns of "maybe uninitialized" values under the sanitizers' instrumentation that the plain
# build proves initialised; the warning stays on, as a warning.
flags="$flags -fno-omit-frame-pointer -Wno-error=maybe-uninitialized"
# Sanitized programs run several times slower: the tests' time limits grow with them.
case $kind in address) factor=3 ;; thread) factor=6 ;; esac
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
  -DYM_TEST_TIMEOUT_FACTOR="$factor"
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-3}"

supp=$root/scripts/sanitize
export QT_QPA_PLATFORM=offscreen
# Child processes the tests start (the sample backend, the program itself) report the same way.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$supp/leak.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$supp/undefined.supp
# ThreadSanitizer ends the whole test program when a child forked from a multi-threaded process
# starts a thread (seen in the keyring tests, which run secret-tool while GLib's D-Bus threads
# run); such children go on to exec, so they are let be.
export TSAN_OPTIONS=suppressions=$supp/thread.supp:second_deadlock_stack=1:history_size=4:halt_on_error=0:exitcode=66:die_after_fork=0
start=$(date +%s)
status=0
bash "$root/scripts/test-session.sh" ctest --test-dir "$build" --output-on-failure \
  --parallel "${YM_SANITIZE_JOBS:-3}" "$@" || status=$?
echo "sanitize ($kind): tests took $(( $(date +%s) - start )) s"
exit $status
