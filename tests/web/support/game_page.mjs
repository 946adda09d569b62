// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build in headless Chromium, driven as the desktop tests drive
// the game: the page's driver answers the same JSON as the desktop driver,
// and taps are real touch events at the page positions the dump gives.
import { createRequire } from 'node:module';
import { join } from 'node:path';

// playwright-core lives outside the clone (tests/web/run installs it there).
const modules = process.env.BRIND_WEB_MODULES;
if (!modules) throw new Error('BRIND_WEB_MODULES is not set: run the tests through tests/web/run');
const { chromium } = createRequire(join(modules, 'node_modules', 'x.js'))('playwright-core');

export const pageUrl = process.env.BRIND_WEB_URL;
if (!pageUrl) throw new Error('BRIND_WEB_URL is not set: run the tests through tests/web/run');

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.BRIND_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // The test machine runs as root, where Chromium's sandbox cannot start.
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
}

// Contexts the tests play in: a desktop page, and a phone held sideways
// (390×844 CSS pixels at a device pixel ratio of 3, touch only).
export const desktop = { viewport: { width: 1366, height: 768 } };
export const phoneSideways = {
  viewport: { width: 844, height: 390 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
};

// The page opened in a new context of `browser` with `options` (desktop,
// phoneSideways), with every console error and uncaught exception it raises
// collected in page.problems. `environment` becomes the game's environment
// (BRIND_GATEWAY_URL...), as on the desktop; `query` goes after the address
// (?args=... gives the game command-line options).
// `prepare(context)` runs before the page loads (to hold back a request).
export async function openGame(browser, options, environment = {}, query = '', prepare = null) {
  const context = await browser.newContext(options);
  if (prepare) await prepare(context);
  await context.addInitScript((env) => {
    globalThis.BRIND_ENV = env;
  }, environment);
  const page = await context.newPage();
  page.touch = Boolean(options.hasTouch);
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push(`console: ${message.text()}`);
    // The game's own word that a picture it asked for is not there.
    if (/cannot load picture/.test(message.text())) page.problems.push(`missing: ${message.text()}`);
  });
  page.on('pageerror', (error) => page.problems.push(`page error: ${error.message}`));
  await page.goto(pageUrl + query);
  await gameReady(page);
  return page;
}

// Resolves once the game has drawn its first frame (after a reload too).
export async function gameReady(page) {
  await page.waitForFunction(() => globalThis.Module && Module.gameReady, null, { timeout: 30000 });
  await page.evaluate(() => Module.gameReady);
}

// The page goes to the background and comes back, as a switch of tab or app
// does. Headless Chromium keeps a page visible whatever happens to its window,
// so the document reports itself hidden and gets the event a browser sends.
export async function setHidden(page, hidden) {
  await page.evaluate((isHidden) => {
    for (const [name, value] of [['hidden', isHidden], ['visibilityState', isHidden ? 'hidden' : 'visible']]) {
      Object.defineProperty(document, name, { configurable: true, get: () => value });
    }
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// One driver command; its JSON answer.
export async function driver(page, command) {
  const answer = await page.evaluate((line) => Module.driver(line), command);
  const parsed = JSON.parse(answer);
  if (parsed.error) throw new Error(`driver: ${command}: ${parsed.error}`);
  return parsed;
}

export const dump = (page) => driver(page, 'dump');

// Every node of a dumped tree, depth first in drawing order.
export function* nodes(node) {
  yield node;
  for (const child of node.children || []) yield* nodes(child);
}

export const findNode = (root, name) => [...nodes(root)].find((n) => n.name === name);
export const hasText = (root, text) => [...nodes(root)].some((n) => n.text === text);

// Polls the dump until `test(dump)` gives something truthy; that value.
export async function waitForDump(page, test, what, timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  let last;
  while (Date.now() < until) {
    last = await dump(page);
    const found = test(last);
    if (found) return found;
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what}; scene ${JSON.stringify(last?.app)}`);
}

// The scene shown and ready for the player: no change under way and no
// package of pictures still awaited.
export const waitForScene = (page, scene) =>
  waitForDump(page, (d) => d.app.scene === scene && !d.app.changing && !d.app.waiting_for_files && d,
    `the ${scene} scene`);

// Waits for the node named `name` to be shown (a tap area may be transparent).
export async function waitForNode(page, name) {
  return waitForDump(page, (d) => {
    const node = findNode(d.root, name);
    return node && node.visible !== false && node;
  }, name);
}

// The page position (CSS pixels) of content point (x, y).
export async function pagePoint(page, x, y) {
  const [px, py] = await page.evaluate(([cx, cy]) => Module.contentToPage(cx, cy), [x, y]);
  return { x: px, y: py };
}

// A finger's tap (a click on a desktop page) at the centre of a dumped node.
export async function tapNode(page, node) {
  const [xMin, yMin, xMax, yMax] = node.bounds;
  const point = await pagePoint(page, (xMin + xMax) / 2, (yMin + yMax) / 2);
  if (page.touch) {
    await page.touchscreen.tap(point.x, point.y);
  } else {
    await page.mouse.click(point.x, point.y);
  }
}

// Waits for the node named `name` to show, lets its fade-in pass, taps it.
export async function tap(page, name, settleMs = 450) {
  await waitForNode(page, name);
  await page.waitForTimeout(settleMs);
  const node = findNode((await dump(page)).root, name);
  await tapNode(page, node);
  return node;
}
