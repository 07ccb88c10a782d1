#!/usr/bin/env bash
# Installs test data that comes from npm, each set from pinned packages into <prefix>/<set> (apart,
# since npm prunes from a folder what it was not asked for last):
#   mvt         the public Mapbox Vector Tile fixture suite (@mapbox/mvt-fixtures); prints its folder
#   versatiles  the VersaTiles "colorful" street style, made with node by @versatiles/style's own
#               generator; prints the style file
# Idempotent: with the pinned versions already there it asks no registry. Exits 3 when npm (or
# node) is missing, 1 when the install failed. CMake runs it when configuring (cmake/Fixtures.cmake).
# Usage: scripts/fixtures.sh <prefix> [mvt|versatiles]   (mvt by default)
set -euo pipefail
prefix=${1:?usage: scripts/fixtures.sh <prefix> [mvt|versatiles]}
set=${2:-mvt}

case "$set" in
  mvt) package=@mapbox/mvt-fixtures version=4.0.0 ;;
  versatiles) package=@versatiles/style version=9.1.3 ;;
  *) echo "fixtures: unknown set $set" >&2; exit 2 ;;
esac
prefix=$prefix/$set
folder=$prefix/node_modules/$package

installed() {
  [ -f "$folder/package.json" ] && grep -q "\"version\": \"$version\"" "$folder/package.json" || return 1
  case "$set" in
    mvt) [ -d "$folder/fixtures" ] && [ -d "$folder/real-world" ] ;;
    versatiles) [ -f "$folder/dist/index.js" ] ;;
  esac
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

case "$set" in
  mvt) echo "$folder" ;;
  versatiles)
    style=$prefix/versatiles-colorful.json
    stamp=$prefix/versatiles-colorful.version
    if [ ! -s "$style" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$version" ]; then
      if ! command -v node >/dev/null; then
        echo "fixtures: node not found; the tests that read the VersaTiles style will be skipped" >&2
        exit 3
      fi
      # The package's own generator, as its README shows: osm() with the "colorful" theme.
      if ! (cd "$prefix" && timeout 120 node --input-type=module \
          -e "import { osm } from '@versatiles/style'; process.stdout.write(JSON.stringify(osm({ theme: 'colorful' }), null, 1));") \
          > "$style.part"; then
        rm -f "$style.part"
        echo "fixtures: generating the VersaTiles style failed" >&2
        exit 1
      fi
      mv "$style.part" "$style"
      echo "$version" > "$stamp"
    fi
    echo "$style" ;;
esac
