#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the real game through the automation driver, as a player would:
from the intro through the menu to level 1, clears its board pair by pair,
then starts the game again on the same data folder and checks that the
level choice shows level 1 cleared.

    play_level_one.py DATA_DIR GAME_COMMAND...

GAME_COMMAND is the game and its leading words ("wine build/windows/
brindlewick.exe", or a native binary); the driver options are added here.
Exits 0 when every step held, 1 naming the step that did not."""
import json
import subprocess
import sys


class Game:
    def __init__(self, command, data_dir, seed):
        args = command + ["--driver", "--data-dir", data_dir, "--seed", str(seed),
                          "--epoch", "1700000000"]
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, encoding="utf-8")

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            fail(f"the game ended before answering {command!r}")
        answer = json.loads(line)
        if "error" in answer:
            fail(f"{command!r}: {answer['error']}")
        return answer

    def dump(self):
        return self.send("dump")

    def tap(self, node):
        left, top, right, bottom = node["bounds"]
        self.send(f"tap {(left + right) / 2} {(top + bottom) / 2}")

    def quit(self):
        self.send("quit")
        code = self.process.wait(timeout=120)
        if code != 0:
            fail(f"the game exited with {code}")


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def nodes(dump, test):
    found, todo = [], [dump["root"]]
    while todo:
        node = todo.pop()
        if test(node):
            found.append(node)
        todo.extend(node.get("children", []))
    return found


def named(dump, name):
    found = nodes(dump, lambda n: n.get("name") == name)
    if not found:
        fail(f"no {name!r} on the {dump['app'].get('scene')} screen")
    return found[0]


def open_level_choice(game):
    game.send("advance 6400")
    menu = game.dump()
    if menu["app"].get("scene") != "menu":
        fail(f"the intro handed over to {menu['app'].get('scene')!r}, not the menu")
    game.tap(named(menu, "start-game"))
    game.send("advance 1500")
    game.tap(named(game.dump(), "game"))
    game.send("advance 1500")
    return game.dump()


def clear_board(game, board):
    tiles = nodes(board, lambda n: n.get("name", "").startswith("tile-") and "fields" in n)
    if len(tiles) != 28:
        fail(f"the board holds {len(tiles)} tiles, not 28")
    pairs = {}
    for tile in tiles:
        pairs.setdefault(tile["fields"]["correct_cat"], []).append(tile)
    for category, pair in pairs.items():
        if len(pair) != 2:
            fail(f"category {category} has {len(pair)} tiles on the board")
        game.tap(pair[0])
        game.tap(pair[1])
        game.send("advance 600")


def picture(dump, name):
    return named(dump, name).get("file", "")


def main():
    data_dir, command = sys.argv[1], sys.argv[2:]
    game = Game(command, data_dir, seed=5)
    levels = open_level_choice(game)
    if "slider-locked" not in picture(levels, "level-2"):
        fail(f"a fresh data folder shows level 2 open: {picture(levels, 'level-2')}")
    game.tap(named(levels, "level-1"))
    game.send("advance 2500")
    board = game.dump()
    if board["app"].get("scene") != "game":
        fail(f"level 1 opened {board['app'].get('scene')!r}, not the board")
    clear_board(game, board)
    game.send("advance 4000")
    result = named(game.dump(), "result-window").get("fields", {})
    if result.get("result") != "level-cleared" or result.get("level") != 1:
        fail(f"the result window says {result}, not level 1 cleared")
    game.quit()

    # A second start reads the same save: level 1 shows cleared, level 2 open.
    again = Game(command, data_dir, seed=6)
    levels = open_level_choice(again)
    if "slider-compl" not in picture(levels, "level-1"):
        fail(f"the save was not read back: level 1 shows {picture(levels, 'level-1')}")
    if "slider-def" not in picture(levels, "level-2"):
        fail(f"the save was not read back: level 2 shows {picture(levels, 'level-2')}")
    again.quit()
    print("level 1 cleared and its save read back", file=sys.stderr)


if __name__ == "__main__":
    main()
