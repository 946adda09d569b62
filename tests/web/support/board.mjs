// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a board from the dump: its stones with their words and categories,
// the pairs a player makes, the names the pop-up shows, and the way to the
// first level's board.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dump, nodes, tap, waitForDump, waitForNode, waitForScene } from './game_page.mjs';

// The stones still on the board: { index, word, correct_cat, categories, node }.
export function activeTiles(root) {
  return [...nodes(root)]
    .filter((n) => /^tile-\d+$/.test(n.name || '') && n.fields && n.fields.active === 1)
    .map((n) => ({ ...n.fields, node: n }));
}

const shareCategory = (a, b) => a.categories.some((c) => b.categories.includes(c));

// Two stones the board was dealt as a pair.
export function dealtPair(tiles) {
  for (const a of tiles) {
    const b = tiles.find((t) => t !== a && t.correct_cat === a.correct_cat);
    if (b) return [a, b];
  }
  return null;
}

// Two stones that share no category: a wrong pair.
export function wrongPair(tiles) {
  for (const a of tiles) {
    const b = tiles.find((t) => t !== a && !shareCategory(a, t));
    if (b) return [a, b];
  }
  return null;
}

// The category's names in both languages, from the word list's own source.
const categoriesFile = fileURLToPath(new URL('../../../assets/words/categories.txt', import.meta.url));
const names = new Map(
  readFileSync(categoriesFile, 'utf8')
    .split('\n')
    .filter((line) => line.trim() && !line.startsWith('#'))
    .map((line) => line.split('|').map((part) => part.trim()))
    .map(([id, , ru, en]) => [Number(id), [ru, en]]),
);
export const categoryNames = (id) => names.get(id) || [];

// From the menu to level 1's full board, tapping as a player does: START GAME,
// the campaign, level 1. Answers the level choice's dump root, as it was shown.
export async function openLevelOne(page) {
  await waitForScene(page, 'menu');
  await tap(page, 'start-game');
  await tap(page, 'game');
  await waitForNode(page, 'level-1');
  const choice = (await dump(page)).root;
  await tap(page, 'level-1');
  await waitForScene(page, 'game');
  await waitForDump(page, (d) => activeTiles(d.root).length === 28, 'a full board');
  return choice;
}
