#!/usr/bin/env bash
# Builds and runs Yestermap. By default against the sample backend (started here on a free port
# of 127.0.0.1 and stopped when the app exits) and the built-in basemap, so it works offline.
#
#   scripts/run.sh [--real] [--vector] [--phone|--tablet] [--size=WIDTHxHEIGHT] [other app arguments]
#
#   --real      run against the build's own settings (the real archive and services) instead
#   --vector    the sample backend's vector map style (its own vector tiles) instead of the
#               built-in basemap
#   --phone / --tablet / --size=WxH   the device the window stands in for (also YESTERMAP_IDIOM,
#               YESTERMAP_WINDOW_SIZE); without an idiom a window 600 points wide or more is a tablet
#
# A YESTERMAP_ARCHIVE_URL already set in the environment counts as pointing the app elsewhere:
# then no sample backend is started and the environment is left as it is.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${YESTERMAP_BUILD_DIR:-$root/build}"

real=0
vector=0
app_args=()
for argument in "$@"; do
  case "$argument" in
    --real) real=1 ;;
    --vector) vector=1 ;;
    *) app_args+=("$argument") ;;
  esac
done
if [ "$vector" -eq 1 ] && { [ "$real" -eq 1 ] || [ -n "${YESTERMAP_ARCHIVE_URL:-}" ]; }; then
  echo "run: --vector is the sample backend's map; it goes neither with --real nor with a YESTERMAP_ARCHIVE_URL of another backend" >&2
  exit 2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set, nor QT_QPA_PLATFORM)." >&2
  echo "run: start it from a desktop session, or under a virtual display: xvfb-run -s '-screen 0 1280x1024x24' scripts/run.sh" >&2
  exit 2
fi

bash "$root/scripts/bootstrap.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target yestermap yestermap-sample-backend

backend_pid=""
stop_backend() {
  if [ -n "$backend_pid" ]; then
    kill "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
    backend_pid=""
  fi
}
trap stop_backend EXIT INT TERM

if [ "$real" -eq 0 ] && [ -z "${YESTERMAP_ARCHIVE_URL:-}" ]; then
  port_file="$(mktemp)"
  "$build/tools/sample-backend/yestermap-sample-backend" --port 0 >"$port_file" &
  backend_pid=$!
  base=""
  for _ in $(seq 100); do
    base="$(sed -n 's|^listening on \(http://127\.0\.0\.1:[0-9]*\)$|\1|p' "$port_file")"
    [ -n "$base" ] && break
    if ! kill -0 "$backend_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  rm -f "$port_file"
  if [ -z "$base" ]; then
    echo "run: the sample backend did not start" >&2
    exit 1
  fi
  echo "run: sample backend at $base"
  export YESTERMAP_ARCHIVE_URL="$base"
  export YESTERMAP_DATABASE_URL="$base"
  export YESTERMAP_FUNCTIONS_URL="$base/{project}/{region}/{name}"
  export YESTERMAP_PUSH_GATEWAY_URL="$base/push"
  export YESTERMAP_PLACES_URL="$base"
  export YESTERMAP_GEOCODER_URL="$base"
  # The place search and the geocoder want a key; the sample backend takes any, so each run
  # makes up its own rather than carrying one.
  YESTERMAP_MAPS_API_KEY="sample-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
  export YESTERMAP_MAPS_API_KEY
  if [ "$vector" -eq 1 ]; then
    export YESTERMAP_MAP_STYLE_URL="$base/map/vector/style.json"
  else
    export YESTERMAP_MAP_STYLE_URL="builtin:basemap"
  fi
fi

status=0
"$build/app/yestermap" "${app_args[@]+"${app_args[@]}"}" || status=$?
stop_backend
exit "$status"
