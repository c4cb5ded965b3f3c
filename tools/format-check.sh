#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from what clang-format makes
# of it under .clang-format, and names each such file with its count of
# changed lines.  --fix rewrites those files in place instead.
# CLANG_FORMAT picks the program; the layout is that of clang-format 14,
# and another version would lay some lines out otherwise, so it is refused.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fix=false
case "${1:-}" in
  --fix) fix=true ;;
  "") ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

format="${CLANG_FORMAT:-}"
if [ -z "$format" ]; then
  format="$(command -v clang-format-14 || command -v clang-format || true)"
fi
if [ -z "$format" ]; then
  echo "format-check: clang-format 14 is not installed (Debian package clang-format)" >&2
  exit 2
fi
version="$("$format" --version 2>&1 || true)"
if [[ "$version" != *"version 14."* ]]; then
  echo "format-check: $format is not clang-format 14: $version" >&2
  exit 2
fi

cd "$repo"

# The C and C++ sources: git's list in a checkout; elsewhere (an unpacked
# tree, or a machine without git) every such file outside the build folders.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp'
  else
    find . \( -name '.git' -o -name 'build*' \) -prune -o -type f \
      \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -printf '%P\0' | sort -z
  fi
}
formatted="$(mktemp)"
trap 'rm -f "$formatted"' EXIT
differing=0
while IFS= read -r -d '' file; do
  if $fix; then
    "$format" -i --style=file "$file"
    continue
  fi
  # A file clang-format cannot read ends the check with its own complaint.
  "$format" --style=file "$file" > "$formatted"
  changed="$(diff "$file" "$formatted" | grep -c '^[<>]' || true)"
  if [ "$changed" -gt 0 ]; then
    echo "$file: $changed lines differ"
    differing=$((differing + 1))
  fi
done < <(sources)

if [ "$differing" -gt 0 ]; then
  echo "format-check: $differing files differ from clang-format's layout; tools/format-check.sh --fix rewrites them" >&2
  exit 1
fi
