#!/usr/bin/env bash
# Installs the test data that comes from npm: the public Mapbox Vector Tile fixture suite
# (@mapbox/mvt-fixtures, pinned), into <prefix>/node_modules. Idempotent: with the pinned version
# already there it asks no registry. Prints the suite's folder; exits 3 when npm is missing,
# 1 when the install failed. CMake runs it when configuring (cmake/Fixtures.cmake).
# Usage: scripts/fixtures.sh <prefix>
set -euo pipefail
prefix=${1:?usage: scripts/fixtures.sh <prefix>}
package=@mapbox/mvt-fixtures
version=4.0.0
folder=$prefix/node_modules/$package

installed() {
  [ -f "$folder/package.json" ] && grep -q "\"version\": \"$version\"" "$folder/package.json" \
    && [ -d "$folder/fixtures" ] && [ -d "$folder/real-world" ]
}

if ! installed; then
  if ! command -v npm >/dev/null; then
    echo "fixtures: npm not found; the tests that read $package will be skipped" >&2
    exit 3
  fi
  mkdir -p "$prefix"
  if ! timeout 600 npm install --no-save --no-package-lock --ignore-scripts --no-audit --no-fund \
      --prefix "$prefix" "$package@$version" >&2 || ! installed; then
    echo "fixtures: installing $package@$version failed" >&2
    exit 1
  fi
fi
echo "$folder"
