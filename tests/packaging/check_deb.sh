#!/usr/bin/env bash
# check_deb.sh BUILD SCRATCH: CPack builds the Debian package from BUILD, it
# names its library dependencies, and unpacked into a scratch root (as dpkg
# would install it) the game starts headless to the menu.
set -euo pipefail
build=$1 scratch=$2
here=$(dirname "$0")
source "$here/starts_to_menu.sh"
rm -rf "$scratch"
mkdir -p "$scratch"
(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/brindlewick_*.deb)
dpkg-deb --field "$deb" Depends | grep -q libsdl2-2.0-0
dpkg -x "$deb" "$scratch/root"
for file in usr/bin/brindlewick usr/share/brindlewick/words.db \
  usr/share/icons/hicolor/256x256/apps/brindlewick.png usr/share/man/man6/brindlewick.6.gz; do
  [ -s "$scratch/root/$file" ] || { echo "FAIL: the package has no /$file" >&2; exit 1; }
done
starts_to_menu "$scratch/root/usr/bin/brindlewick" "$scratch"
rm -rf "$scratch"
