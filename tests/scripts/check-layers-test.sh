#!/usr/bin/env bash
# Runs scripts/check-layers.sh on small temporary trees, one include per row, and on the
# project itself.
set -uo pipefail
script=$1
project=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# file in the tree | include line | expected exit status
cases=(
  'platform/http/src/Session.cpp|#include "core/NetworkLayer.h"|1'
  'platform/kit/include/kit/View.h|#include <ui/Colors.h>|1'
  'platform/store/src/Store.cpp|  #  include "app/Main.h"|1'
  'platform/http/src/Session.cpp|#include "../../core/X.h"|1'
  'ui/Components/Alert.cpp|#include "core/PhotoItem.h"|1'
  'ui/Colors.h|#include "app/Scenes/Map.h"|1'
  'core/Push/PushService.cpp|#include "app/Scenes/Map.h"|1'
  'platform/kit/src/View.cpp|#include "kit/Control.h"|0'
  'ui/Colors.cpp|#include "kit/View.h"|0'
  'ui/Colors.cpp|#include "ui/Fonts.h"|0'
  'core/PhotosRequest.cpp|#include "ui/ImageCrop.h"|0'
  'core/PhotosRequest.cpp|#include "core/Rounding.h"|0'
  'app/Main.cpp|#include "core/PhotoItem.h"|0'
  'platform/kit/src/View.cpp|// #include "core/PhotoItem.h" was here|0'
  'platform/kit/src/View.cpp|#include "kit/core/Thing.h"|0'
)

failures=0
row=0
for c in "${cases[@]}"; do
  row=$((row + 1))
  IFS='|' read -r file include expected <<<"$c"
  tree="$tmp/$row"
  mkdir -p "$tree/$(dirname "$file")"
  printf '// first line\n%s\n' "$include" >"$tree/$file"
  output=$(bash "$script" "$tree" 2>&1)
  status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "row $row ($file: $include): exit $status, expected $expected; output: $output"
    failures=$((failures + 1))
  elif [ "$expected" -ne 0 ] && ! grep -qF "$file:2:" <<<"$output"; then
    echo "row $row ($file: $include): the message does not name $file:2; output: $output"
    failures=$((failures + 1))
  fi
done

if ! output=$(bash "$script" "$project" 2>&1); then
  echo "the project itself breaks the layers: $output"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "all $row rows and the project pass"
exit $((failures > 0))
