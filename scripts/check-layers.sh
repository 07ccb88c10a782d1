#!/usr/bin/env bash
# Fails when a layer includes a layer above it. The layers point one way:
#   platform <- ui <- core <- app
# so platform may not include ui, core or app; ui may not include core or app; core may not
# include app. Reads the source folders only, never builds.
# Usage: scripts/check-layers.sh [project-root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# layer folder, then the folders it may not include
rules=(
  "platform ui core app"
  "ui core app"
  "core app"
)

status=0
for rule in "${rules[@]}"; do
  read -r layer forbidden <<<"$rule"
  [ -d "$root/$layer" ] || continue
  pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](\.\./)*(${forbidden// /|})/"
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    echo "check-layers: ${file#"$root"/}:$line: $layer may not include ${forbidden// /, }: ${text#"${text%%[![:space:]]*}"}" >&2
    status=1
  done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.in' "$pattern" "$root/$layer" || true)
done

if [ "$status" -ne 0 ]; then
  echo "check-layers: the layers point one way (platform <- ui <- core <- app); move the code or invert the dependency" >&2
fi
exit "$status"
