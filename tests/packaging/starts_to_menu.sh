# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the packaging tests. starts_to_menu BINARY SCRATCH: runs an
# installed binary headless through the automation driver, from a folder that
# holds no resources and with no --resources, and fails unless the intro hands
# over to the menu.
starts_to_menu() {
  local binary=$1 scratch=$2 dump
  dump=$(cd / && printf 'advance 6300\ndump\nquit\n' |
    "$binary" --driver --data-dir "$scratch/data" --seed 7 | sed -n 2p)
  if ! grep -q '^{"app":{[^}]*"scene":"menu"' <<<"$dump"; then
    echo "FAIL: $binary did not reach the menu: ${dump:0:300}" >&2
    return 1
  fi
}
