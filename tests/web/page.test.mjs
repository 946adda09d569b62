// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop page: it loads without an error, the intro runs and hands over
// to the menu, as the desktop driver sees it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  desktop, dump, findNode, launchBrowser, openGame, pageUrl, waitForScene,
} from './support/game_page.mjs';
import { serverEnvironment, startServer } from './support/reference_server.mjs';

let browser, server;
before(async () => {
  browser = await launchBrowser();
  server = await startServer(new URL(pageUrl).origin);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test('the page loads without an error, runs the intro and shows the menu', async () => {
  const page = await openGame(browser, desktop, serverEnvironment(server));
  const first = await dump(page);
  assert.equal(first.app.scene, 'main', 'the intro comes first');
  assert.ok(findNode(first.root, 'logo'), 'the intro shows the logo');

  const menu = await waitForScene(page, 'menu');
  assert.ok(findNode(menu.root, 'start-game'), 'the menu offers START GAME');
  assert.ok(!findNode(menu.root, 'logo'), 'the intro is gone');
  assert.ok(!findNode(menu.root, 'turn-device'), 'a wide page is not asked to turn');
  assert.deepEqual(page.problems, []);
  await page.context().close();
});
