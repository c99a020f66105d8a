#!/usr/bin/env bash
# The game as it is installed and packaged.
#   install_test.sh install BUILD_DIR   cmake --install into a temporary prefix: the files in their
#                                       standard places, validated; the installed game runs headless
#                                       on its own assets; its .desktop entry starts it in a window
#   install_test.sh deb BUILD_DIR       the .deb built by CPack, unpacked into a temporary root: its
#                                       dependencies, Debian's places and lintian's errors, and the
#                                       unpacked game started headless once
set -euo pipefail
what="$1"
build="$(cd "$2" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The package names of a Depends line, one a line.
names_of() { tr ',' '\n' | sed 's/(.*//; s/|.*//' | tr -d ' '; }
id=org.pimbo.Pimbo

# Starts an installed game headless once on a fresh save folder and checks that it drew the hub.
run_headless() {
  local bin="$1" save="$tmp/save-$RANDOM"
  mkdir -p "$save"
  (cd "$tmp" && env -u PIMBO_ASSET_DIR "$bin" --headless --save-dir "$save" --scene gamesscene \
      --screenshot "$save/shot.png" >"$save/out.txt" 2>&1) || { cat "$save/out.txt"; fail "$bin did not run"; }
  [ -s "$save/shot.png" ] || fail "$bin drew nothing"
}

case "$what" in
install)
  prefix="$tmp/prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  for f in bin/pimbo share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
           share/icons/hicolor/scalable/apps/$id.svg share/pimbo/sprites/ui/panel.svg share/pimbo/sounds/clips.json; do
    [ -e "$prefix/$f" ] || fail "missing $f"
  done
  for size in 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a ${size}px PNG"
  done
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$tmp/as.txt" 2>&1 \
    || { cat "$tmp/as.txt"; fail "appstreamcli validate"; }

  run_headless "$prefix/bin/pimbo"
  # It read its assets beside itself, not the source tree's: spoil the installed sound recipes
  # and it must stop on them.
  echo "{ not json" >"$prefix/share/pimbo/sounds/clips.json"
  set +e
  (cd "$tmp" && env -u PIMBO_ASSET_DIR "$prefix/bin/pimbo" --headless --save-dir "$tmp" --scene gamesscene \
      --screenshot "$tmp/x.png" >"$tmp/spoilt.txt" 2>&1)
  status=$?
  set -e
  [ "$status" -eq 1 ] && grep -q "bad sound recipes" "$tmp/spoilt.txt" || fail "the installed game did not read its own assets"
  cp "$(dirname "$0")/../../assets/sounds/clips.json" "$prefix/share/pimbo/sounds/clips.json"

  # The desktop entry's command starts the game in a window and it keeps running.
  if command -v xvfb-run >/dev/null; then
    exec_line="$(sed -n 's/^Exec=//p' "$prefix/share/applications/$id.desktop")"
    mkdir -p "$tmp/home"
    set +e
    HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" XDG_CONFIG_HOME="$tmp/home/config" SDL_AUDIODRIVER=dummy \
      PATH="$prefix/bin:$PATH" xvfb-run -a timeout 5 sh -c "$exec_line" >"$tmp/window.txt" 2>&1
    status=$?
    set -e
    [ "$status" -eq 124 ] || { cat "$tmp/window.txt"; fail "the desktop entry's game stopped with status $status"; }
    [ -s "$tmp/home/data/pimbo/pimbo.log" ] || fail "the windowed game wrote no log"
  fi
  ;;
deb)
  cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.txt" 2>&1 || { cat "$tmp/cpack.txt"; fail cpack; }
  deb="$(ls "$tmp"/pkg/pimbo_*.deb)"
  depends="$(dpkg-deb -f "$deb" Depends)"
  for pkg in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libbox2d2 libcurl4 \
             libfontconfig1 fonts-dejavu-core; do
    names_of <<<"$depends" | grep -qxF "$pkg" || fail "the package does not depend on $pkg: $depends"
  done
  dpkg-deb -x "$deb" "$tmp/root"
  # Every library package the unpacked program links against is among them.
  mkdir -p "$tmp/shl/debian"
  printf 'Source: pimbo\n\nPackage: pimbo\nArchitecture: any\n' >"$tmp/shl/debian/control"
  # Debian's place for a game, with the copyright and changelog every package carries.
  for f in usr/games/pimbo usr/share/doc/pimbo/copyright usr/share/doc/pimbo/changelog.gz; do
    [ -e "$tmp/root/$f" ] || fail "no $f in the package"
  done
  [ ! -e "$tmp/root/usr/bin" ] || fail "the package still has usr/bin"
  maintainer="$(dpkg-deb -f "$deb" Maintainer)"
  [[ "$maintainer" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\.[a-z]+\>$ ]] && [[ "$maintainer" != *localhost* ]] \
    || fail "the maintainer is no name and address: $maintainer"
  zcat "$tmp/root/usr/share/doc/pimbo/changelog.gz" | grep -qF -- " -- $maintainer  " \
    || fail "the changelog is not signed by the maintainer"
  grep -qx "StartupWMClass=pimbo" "$tmp/root/usr/share/applications/$id.desktop" \
    || fail "the desktop entry does not name the window's class"
  # Debian's own checks: warnings are told, errors fail.
  lintian --no-tag-display-limit "$deb" >"$tmp/lintian.txt" 2>&1 || true
  if grep -q '^E:' "$tmp/lintian.txt"; then cat "$tmp/lintian.txt"; fail "lintian finds errors"; fi
  needed="$(cd "$tmp/shl" && dpkg-shlibdeps -O -e "$tmp/root/usr/games/pimbo" 2>/dev/null | sed 's/^shlibs:Depends=//')"
  [ -n "$needed" ] || fail "dpkg-shlibdeps found nothing"
  for pkg in $(names_of <<<"$needed"); do
    names_of <<<"$depends" | grep -qxF "$pkg" || fail "the program needs $pkg, which the package does not depend on"
  done
  [ -e "$tmp/root/usr/share/applications/$id.desktop" ] || fail "no desktop entry in the package"
  run_headless "$tmp/root/usr/games/pimbo"
  ;;
*) fail "install or deb, not $what" ;;
esac
echo "ok: $what"
