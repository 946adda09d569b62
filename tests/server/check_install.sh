#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_install.sh BUILD SCRATCH: `cmake --install` of BUILD into a scratch
# prefix puts brindlewick-server beside the game with its system unit; the unit
# passes systemd's own check; the installed server, started from elsewhere,
# finds the game's settings in its prefix; without them it names the file it
# looked for, absolute, and opens nothing.
set -euo pipefail
build=$1 scratch=$2
rm -rf "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
server=$prefix/bin/brindlewick-server
unit=$prefix/lib/systemd/system/brindlewick-server.service
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$server" ] || fail "no $server"
[ -x "$prefix/bin/brindlewick" ] || fail "the server is not beside the game"
[ -s "$unit" ] || fail "no $unit"
for setting in DynamicUser=yes StateDirectory=brindlewick ProtectSystem=strict NoNewPrivileges=yes; do
  grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done

# systemd checks that the command exists: the unit as it reads in this prefix.
mkdir -p "$scratch/units"
sed "s|^ExecStart=[^ ]*|ExecStart=$server|" "$unit" >"$scratch/units/brindlewick-server.service"
systemd-analyze verify "$scratch/units/brindlewick-server.service"

(cd / && exec "$server" serve --port 0 --data "$scratch/data" --quiet >"$scratch/out" 2>"$scratch/err") &
pid=$!
for _ in $(seq 200); do
  grep -q '^listening on http://127.0.0.1:' "$scratch/out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
listening=$(grep -c '^listening on http://127.0.0.1:[1-9]' "$scratch/out" || true)
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || true
[ "$listening" = 1 ] || fail "the installed server did not start: $(cat "$scratch/err")"

rm "$prefix/share/brindlewick/config/services.ini"
if (cd / && "$server" serve --port 0 --data "$scratch/data2" 2>"$scratch/err2"); then
  fail "it served without settings"
fi
grep -qF "$prefix/share/brindlewick/config/services.ini" "$scratch/err2" ||
  fail "the message does not name the file: $(cat "$scratch/err2")"
[ ! -e "$scratch/data2" ] || fail "it made its data folder before it knew it could not serve"
rm -rf "$scratch"
