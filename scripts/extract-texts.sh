#!/usr/bin/env bash
# Writes the catalogue template, every player-facing text of the code, to assets/po/pimbo.pot
# (or to the file given): the texts inside tr("..."), trn("...", "...", n) and N_("...").
# Then brings each language's catalogue up to date with it (new texts empty, gone ones kept as
# obsolete); with --check it changes nothing and fails when the template is out of date.
#   scripts/extract-texts.sh            # after adding or changing a text
#   scripts/extract-texts.sh --check    # the test's way
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
out=assets/po/pimbo.pot
for a in "$@"; do
  case "$a" in
    --check) check=true ;;
    *) out="$a" ;;
  esac
done
tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
# Sorted file list and no dates or line numbers, so the template changes only with the texts.
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
  xgettext --files-from=- --language=C++ --from-code=UTF-8 --keyword= --keyword=tr --keyword=trn:1,2 \
    --keyword=N_ --add-comments=TRANSLATORS: --sort-by-file --no-location --omit-header --output="$tmp"
if $check; then
  if ! cmp -s "$tmp" "$out"; then
    diff -u "$out" "$tmp" | head -40
    echo "$out is out of date: run scripts/extract-texts.sh"
    exit 1
  fi
  exit 0
fi
cp "$tmp" "$out"
for po in "$(dirname "$out")"/*.po; do
  [ -e "$po" ] || continue
  msgmerge --quiet --update --backup=off --no-fuzzy-matching --no-location --sort-by-file "$po" "$out"
done
