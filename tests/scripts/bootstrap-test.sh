#!/usr/bin/env bash
# Runs scripts/bootstrap.sh over stand-ins for dpkg-query, apt-get and sudo that record their
# calls: the packages are looked up in one dpkg-query call, and exactly those it does not report
# as installed (unknown ones, removed ones) are installed.
set -uo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"

# dpkg-query: every package is installed but two; one of them was removed, the other it does not know.
cat >"$tmp/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo call >>"$LOG/dpkg-query"
status=0
for argument in "$@"; do
  case "$argument" in
    -*) ;;
    libgtest-dev) echo "libgtest-dev deinstall ok config-files" ;;
    fonts-inter) echo "dpkg-query: no packages found matching fonts-inter" >&2; status=1 ;;
    *) echo "$argument install ok installed" ;;
  esac
done
exit $status
STUB
cat >"$tmp/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$LOG/apt-get"
STUB
cat >"$tmp/bin/sudo" <<'STUB'
#!/usr/bin/env bash
"$@"
STUB
chmod +x "$tmp/bin/"*

failures=0
check() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected [$3], got [$2]"
    failures=$((failures + 1))
  fi
}

LOG="$tmp" PATH="$tmp/bin:$PATH" bash "$script" >"$tmp/out" 2>&1
check "exit status" "$?" 0
check "dpkg-query calls" "$(wc -l <"$tmp/dpkg-query")" 1
check "install" "$(grep install "$tmp/apt-get")" "install -y -q --no-install-recommends libgtest-dev fonts-inter"
check "announced" "$(grep '^bootstrap:' "$tmp/out")" "bootstrap: installing libgtest-dev fonts-inter"

# With everything installed nothing is installed.
sed -i '/libgtest-dev) echo/d; /fonts-inter) echo/d' "$tmp/bin/dpkg-query"
rm -f "$tmp/apt-get" "$tmp/dpkg-query"
LOG="$tmp" PATH="$tmp/bin:$PATH" bash "$script" >"$tmp/out" 2>&1
check "exit status when complete" "$?" 0
check "dpkg-query calls when complete" "$(wc -l <"$tmp/dpkg-query")" 1
check "no apt-get when complete" "$([ -e "$tmp/apt-get" ] && echo called || echo none)" none
check "said when complete" "$(cat "$tmp/out")" "bootstrap: all packages present"

echo "$((8 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
