#!/usr/bin/env bash
# Runs the fuzz targets (fuzz/) under libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, each for the given time.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target...]
#
# Builds only the fuzz targets and what they link, with clang, in build-fuzz/ (or
# $YM_FUZZ_BUILD_DIR); CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs. Each target reads
# its seeds from fuzz/corpus/<target>/ and its tokens from fuzz/dictionaries/<target>.dict,
# and grows its own corpus in build-fuzz/corpus/<target>/, so the seeds in the source tree
# stay as committed. Inputs that crash, hang or break a
# target's property land in build-fuzz/findings/<target>/; the script then exits with 1.
# Rerun one: build-fuzz/fuzz/<target> <file>.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=${YM_FUZZ_BUILD_DIR:-$root/build-fuzz}

# libstdc++'s <expected> needs a clang that implements C++20 concepts in full (clang 19 in
# Debian 12); the libFuzzer runtime comes with the compiler-rt package.
llvm=19
if ! command -v clang++-$llvm >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-$llvm-dev 2>/dev/null | grep -q "install ok installed"; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends clang-$llvm libclang-rt-$llvm-dev
fi
bash "$root/scripts/bootstrap.sh"

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# The project's warning flags are written for g++; clang reads some of them differently.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_COMPILER=clang++-$llvm -DYM_LIBFUZZER=ON -DYM_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -Wno-unknown-warning-option"
cmake --build "$build" --target fuzz_targets

if [ $# -eq 0 ]; then
  targets=()
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
else
  targets=("$@")
fi

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  dict=()
  if [ -f "$root/fuzz/dictionaries/$target.dict" ]; then dict=(-dict="$root/fuzz/dictionaries/$target.dict"); fi
  echo "== $target: ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 "${dict[@]}" \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$root/fuzz/corpus/$target" \
      2> "$build/$target.log"; then
    failed+=("$target")
    tail -n 40 "$build/$target.log"
  fi
  grep -E "^(stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)" "$build/$target.log" || true
  echo "   corpus: $(find "$corpus" -type f | wc -l) inputs; log: $build/$target.log"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (see $build/findings/)"
  exit 1
fi
echo "fuzz: no findings"
