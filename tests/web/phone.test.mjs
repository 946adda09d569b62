// SPDX-License-Identifier: GPL-3.0-or-later
// A phone, touch only: sideways it plays the first campaign level by taps
// where the dump places the stones; upright it asks to be turned; hidden it
// pauses; the cleared level is still cleared after a reload.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  activeTiles, categoryNames, dealtPair, openLevelOne, wrongPair,
} from './support/board.mjs';
import {
  dump, findNode, gameReady, hasText, launchBrowser, nodes, openGame, pageUrl, phoneSideways, setHidden,
  tap, tapNode,
  waitForDump, waitForNode, waitForScene,
} from './support/game_page.mjs';
import { serverEnvironment, startServer } from './support/reference_server.mjs';

let browser, server, page;
before(async () => {
  browser = await launchBrowser();
  server = await startServer(new URL(pageUrl).origin);
  page = await openGame(browser, phoneSideways, serverEnvironment(server));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const tilesOf = async () => activeTiles((await dump(page)).root);
const tileNamed = (root, name) => [...nodes(root)].find((n) => n.name === name);

async function tapPair([a, b]) {
  await tapNode(page, a.node);
  await page.waitForTimeout(150);
  await tapNode(page, b.node);
}

// The first level's board, reached by taps: START GAME, the campaign, level 1.
let levelOneBefore;
const levelTwoOpen = (root) => [...nodes(root)].some((n) => (n.name || '').startsWith('level-2-'));

test('sideways, taps open the first level and a dealt pair breaks naming its category', async () => {
  const choice = await openLevelOne(page);
  levelOneBefore = findNode(choice, 'level-1').file;
  assert.ok(!levelTwoOpen(choice), 'a fresh game has level 2 locked');
  const pair = dealtPair(await tilesOf());
  await tapPair(pair);
  // The pop-up names a category the two words share: the one they were dealt
  // for, or another they also share.
  const shared = pair[0].categories.filter((c) => pair[1].categories.includes(c));
  const names = shared.flatMap(categoryNames);
  assert.ok(categoryNames(pair[0].correct_cat).length,
    `category ${pair[0].correct_cat} is in the word list`);
  const shown = await waitForDump(page, (d) => {
    const left = activeTiles(d.root).map((t) => t.index);
    return !left.includes(pair[0].index) && !left.includes(pair[1].index) &&
      names.find((name) => hasText(d.root, name));
  }, 'the pair to break and its pop-up');
  assert.ok(names.includes(shown));
  assert.equal((await tilesOf()).length, 26);
});

test('a wrong pair stays on the board, marked wrong', async () => {
  const pair = wrongPair(await tilesOf());
  await tapPair(pair);
  await waitForDump(page, (d) => pair.every((t) => tileNamed(d.root, t.node.name).fields.look === 'wrong'),
                    'both stones marked wrong');
  const left = (await tilesOf()).map((t) => t.index);
  assert.ok(pair.every((t) => left.includes(t.index)), 'neither stone breaks');
});

test('the page hidden stops the board, and shown again it goes on', async () => {
  await setHidden(page, true);
  const hiddenAt = (await dump(page)).time;
  await page.waitForTimeout(1000);
  const stillHidden = await dump(page);
  // The first level has no time limit: a board with one waits on its pause screen.
  await setHidden(page, false);
  assert.equal(stillHidden.time, hiddenAt, 'no game time passes while hidden');
  await page.waitForTimeout(500);
  const back = await dump(page);
  if (findNode(stillHidden.root, 'pause-screen')) {
    assert.ok(findNode(back.root, 'pause-screen'), 'a timed board waits for the player');
  } else {
    assert.ok(back.time > hiddenAt, 'the untimed board goes on');
  }
});

test('upright, the phone is asked to turn and the game stands still until turned back', async () => {
  await page.setViewportSize({ width: 390, height: 844 });
  const upright = await waitForNode(page, 'turn-device');
  assert.ok(upright);
  const still = (await dump(page)).time;
  await page.waitForTimeout(1000);
  assert.equal((await dump(page)).time, still, 'no game time passes upright');
  await page.setViewportSize(phoneSideways.viewport);
  await waitForDump(page, (d) => !findNode(d.root, 'turn-device') && d, 'the message to go');
  await page.waitForTimeout(500);
  assert.ok((await dump(page)).time > still, 'time goes on sideways');
});

test('a cleared level is still cleared after a reload', async () => {
  // Break every dealt pair of every board.
  if (findNode((await dump(page)).root, 'pause-screen')) await tap(page, 'resume-button');
  let result;
  for (let step = 0; step < 100 && !result; ++step) {
    const d = await dump(page);
    result = findNode(d.root, 'next-button') && d;
    const pair = !result && dealtPair(activeTiles(d.root));
    if (pair) await tapPair(pair);
    await page.waitForTimeout(400);
  }
  assert.ok(result, 'the level ends with its result window');
  assert.ok(hasText(result.root, 'Level 1 cleared!') || hasText(result.root, 'Уровень 1 пройден!'));
  await page.waitForTimeout(1000);  // the progress is written and kept in the browser
  await page.reload();
  await gameReady(page);
  await waitForScene(page, 'menu');
  await tap(page, 'start-game');
  await tap(page, 'game');
  await waitForNode(page, 'level-1');
  const root = (await dump(page)).root;
  assert.notEqual(findNode(root, 'level-1').file, levelOneBefore, 'level 1 shows as cleared');
  assert.ok(levelTwoOpen(root), 'level 2 is open');
  assert.deepEqual(page.problems, []);
});
