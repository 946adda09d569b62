// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the browser build in docs/screens/: the menu and a board
// on a desktop page and on a phone held sideways, and the phone upright.
// Run through tests/web/run tests/web/screens.mjs; look at them before
// committing them.
import { fileURLToPath } from 'node:url';
import {
  desktop, launchBrowser, openGame, phoneSideways, waitForScene,
} from './support/game_page.mjs';
import { openLevelOne } from './support/board.mjs';

const folder = fileURLToPath(new URL('../../docs/screens/', import.meta.url));
const browser = await launchBrowser();
// A fixed seed deals the same board each time; the page runs live.
const seeded = '?args=--seed%2042%20--language%20en';
const shot = (page, path) => page.screenshot({ path, scale: 'css' });

async function take(name, options) {
  const page = await openGame(browser, options, {}, seeded);
  await waitForScene(page, 'menu');
  await page.waitForTimeout(1500);  // the menu's entrance is over
  await shot(page, `${folder}web-${name}-menu.png`);
  await openLevelOne(page);
  await page.waitForTimeout(1500);
  await shot(page, `${folder}web-${name}-board.png`);
  if (options.isMobile) {
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForTimeout(500);
    await shot(page, `${folder}web-${name}-upright.png`);
  }
  await page.context().close();
}

await take('desktop', desktop);
// Drawn at the phone's density, kept at the size it is seen (CSS pixels).
await take('phone', phoneSideways);
await browser.close();
console.log(`screens: written to ${folder}`);
