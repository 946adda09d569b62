// SPDX-License-Identifier: GPL-3.0-or-later
// The page's pictures: a page fetches those of its own density only, the
// intro's and the menu's first, the rest after the first frame; a player who
// reaches a screen before its pictures are in waits, and no picture the game
// asks for is ever missing.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { serverEnvironment, startServer } from './support/reference_server.mjs';
import {
  desktop, dump, findNode, launchBrowser, openGame, pageUrl, tap, waitForDump, waitForNode,
  waitForScene,
} from './support/game_page.mjs';

// The maker's server on loopback, so that the page's online parts have an
// address that answers.
let browser, server;
before(async () => {
  browser = await launchBrowser();
  server = await startServer(new URL(pageUrl).origin);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const packageName = (url) => new URL(url).pathname.match(/\/([^/]+\.(?:data|json))$/)?.[1];
const doubleOf = (file) => file.replace(/(\.[^./]+)$/, '@2x$1');

// Every file of the page's packages of one density, from their tables.
async function packaged(density) {
  const files = new Set();
  for (const stage of ['first', 'later']) {
    const table = await (await fetch(new URL(`${stage}-${density}.json`, pageUrl))).json();
    for (const file of table.files) files.add(file.filename.replace(/^\/resources\//, ''));
  }
  return files;
}

// 800×450 at one pixel per CSS pixel: 800 on the long side, the plain pictures.
const plainPage = { viewport: { width: 800, height: 450 } };
const densities = [
  { label: 'a small page', options: plainPage, density: 'plain', background: 'images/bg1.jpg' },
  { label: 'a large page', options: desktop, density: 'x2', background: 'images/bg1@2x.jpg' },
];

for (const { label, options, density, background } of densities) {
  test(`${label} fetches the ${density} pictures only and opens none of the other size`, async () => {
    const fetched = [];
    const page = await openGame(browser, options, serverEnvironment(server), '', async (context) => {
      context.on('request', (request) => {
        const name = packageName(request.url());
        if (name) fetched.push(name);
      });
    });
    await waitForScene(page, 'menu');
    await tap(page, 'start-game');
    await tap(page, 'game');
    await tap(page, 'level-1');
    await waitForScene(page, 'game');

    assert.deepEqual(fetched.sort(), [`first-${density}.data`, `first-${density}.json`,
      `later-${density}.data`, `later-${density}.json`]);
    const opened = await page.evaluate(() => Module.brindOpenedResources());
    assert.ok(opened.includes(background), `the menu's background: ${opened}`);
    const ours = await packaged(density);
    for (const file of opened) {
      assert.ok(ours.has(file), `${file} is in the ${density} packages`);
      const otherSize = density === 'plain' ? file.includes('@2x')
        : !file.includes('@2x') && ours.has(doubleOf(file));
      assert.ok(!otherSize, `${file} is not of the page's density`);
    }
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
}

test('a player who reaches the menu before the later pictures waits for them there', async () => {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const page = await openGame(browser, desktop, serverEnvironment(server), '', async (context) => {
    await context.route(/later-x2\.data$/, async (route) => {
      await held;
      await route.continue();
    });
  });
  const menu = await waitForDump(page, (d) => d.app.scene === 'menu' && !d.app.changing && d, 'the menu');
  assert.equal(menu.app.waiting_for_files, true);
  await tap(page, 'start-game');
  await page.waitForTimeout(1000);
  const waiting = await dump(page);
  assert.equal(waiting.app.scene, 'menu');
  assert.ok(!findNode(waiting.root, 'game'), 'the game types stay closed while their pictures are away');

  release();
  await waitForScene(page, 'menu');
  await tap(page, 'start-game');
  await waitForNode(page, 'game');
  assert.deepEqual(page.problems, []);
  await page.context().close();
});
