#!/usr/bin/env bash
# Every relative link of the README, CONTRIBUTING.md and docs/ leads to a
# file or folder of the sources (a link to a web address is not followed);
# a tree with a broken link is told at that link.
#   doc_links_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: doc_links_test.sh SOURCE_DIR}

# Prints FILE: TARGET for each relative link of the Markdown files of the
# tree that leads nowhere.
broken_links() {
  local tree=$1 file target
  for file in "$tree"/README.md "$tree"/CONTRIBUTING.md "$tree"/docs/*.md; do
    [ -f "$file" ] || continue
    # Links as [text](target) and ![alt](target), one a match.
    grep -oE '\]\([^)[:space:]]+\)' "$file" | sed -E 's/^\]\((.*)\)$/\1/' |
      while IFS= read -r target; do
        case $target in
          http://* | https://* | mailto:* | '#'*) continue ;;
        esac
        target=${target%%#*}
        [ -e "$(dirname "$file")/$target" ] || echo "${file#"$tree"/}: $target"
      done
  done
}

status=0
out=$(broken_links "$source_dir")
if [ -n "$out" ]; then
  echo "FAILED: links that lead nowhere:"
  echo "$out"
  status=1
fi
[ -f "$source_dir/README.md" ] || { echo "FAILED: no README.md"; status=1; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/docs"
touch "$tree/docs/here.md" "$tree/LICENSE"
printf '[ok](docs/here.md#part) [web](https://example.org/x) [up](LICENSE)\n![gone](docs/gone.png)\n' \
  >"$tree/README.md"
printf '[ok](here.md) [back](../LICENSE) [wrong](docs/here.md)\n' >"$tree/docs/notes.md"
expected="README.md: docs/gone.png
docs/notes.md: docs/here.md"
got=$(broken_links "$tree")
if [ "$got" != "$expected" ]; then
  echo "FAILED: broken links in a test tree told as"
  echo "$got"
  status=1
fi
exit "$status"
