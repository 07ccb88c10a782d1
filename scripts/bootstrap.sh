#!/usr/bin/env bash
# Installs everything Yestermap needs to build, test and run, from Debian packages.
# Idempotent and non-interactive; the only install step of the project.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6svg6 qt6-svg-dev
  qt6-positioning-dev libqt6positioning6-plugins qt6-l10n-tools
  qtkeychain-qt6-dev libexiv2-dev libsqlite3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcpp-httplib-dev libsimdjson-dev libprotozero-dev zlib1g-dev
  dbus dbus-x11 gnome-keyring libsecret-tools
  xvfb xauth xdotool
  fonts-inter
)

# One dpkg-query for all of them (the run command calls this on every launch); a package it does
# not know is left out of its answer, and so counts as missing.
declare -A installed=()
while read -r name want ok state; do
  if [ "$want $ok $state" = "install ok installed" ]; then installed["$name"]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for p in "${packages[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then missing+=("$p"); fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
echo "bootstrap: installing ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
