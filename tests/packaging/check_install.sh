#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_install.sh BUILD SCRATCH APP_ID: `cmake --install` of BUILD into a
# scratch prefix lays out everything a desktop looks for, the desktop entry and
# the AppStream metainfo pass their validators, the manual page formats, and
# the installed binary finds its resources from its prefix.
set -euo pipefail
build=$1 scratch=$2 id=$3
here=$(dirname "$0")
source "$here/starts_to_menu.sh"
rm -rf "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

missing=0
for file in bin/brindlewick share/brindlewick/words.db share/brindlewick/config/services.ini \
  share/brindlewick/images/app-icon.png share/brindlewick/fonts/faces.txt \
  share/applications/brindlewick.desktop "share/metainfo/$id.metainfo.xml" share/man/man6/brindlewick.6.gz \
  share/icons/hicolor/scalable/apps/brindlewick.svg \
  share/doc/brindlewick/fonts/Neucha-OFL.txt share/doc/brindlewick/fonts/RussoOne-OFL.txt \
  share/doc/brindlewick/fonts/PTSansCaption-ParaType-Free-Font-License.txt \
  share/doc/brindlewick/LICENSE share/doc/brindlewick/assets/LICENSE \
  share/doc/brindlewick/assets/CC-BY-SA-4.0.txt; do
  [ -s "$prefix/$file" ] || { echo "FAIL: $file is not installed" >&2; missing=1; }
done
for size in 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/brindlewick.png
  if [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" != "${size}x${size}" ]; then
    echo "FAIL: no ${size}x${size} icon at $icon" >&2
    missing=1
  fi
done
[ "$missing" = 0 ]

desktop-file-validate "$prefix/share/applications/brindlewick.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
# The metainfo and the desktop entry name each other and the binary.
grep -q '<launchable type="desktop-id">brindlewick.desktop</launchable>' \
  "$prefix/share/metainfo/$id.metainfo.xml"
grep -qx 'Exec=brindlewick' "$prefix/share/applications/brindlewick.desktop"
grep -qx 'Icon=brindlewick' "$prefix/share/applications/brindlewick.desktop"
man_errors=$(zcat "$prefix/share/man/man6/brindlewick.6.gz" | groff -man -ww -z -Tutf8 2>&1)
[ -z "$man_errors" ] || { echo "FAIL: the manual page: $man_errors" >&2; exit 1; }

starts_to_menu "$prefix/bin/brindlewick" "$scratch"
rm -rf "$scratch"
