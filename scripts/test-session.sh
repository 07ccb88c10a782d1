#!/usr/bin/env bash
# Runs a command inside a private D-Bus session whose Secret Service (gnome-keyring)
# has an unlocked login keyring, with HOME in a temporary folder.
set -euo pipefail
if [ "${YM_IN_TEST_SESSION:-}" != 1 ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/run" && chmod 700 "$tmp/run"
  YM_IN_TEST_SESSION=1 HOME="$tmp" XDG_DATA_HOME="$tmp/.local/share" XDG_CONFIG_HOME="$tmp/.config" \
    XDG_CACHE_HOME="$tmp/.cache" XDG_RUNTIME_DIR="$tmp/run" \
    dbus-run-session -- bash "$0" "$@"
  exit $?
fi
password=$(head -c 24 /dev/urandom | base64)
echo -n "$password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 || true
"$@"
