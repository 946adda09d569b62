// SPDX-License-Identifier: GPL-3.0-or-later
// The page and the maker's server on loopback, on two origins: the first
// start registers the player, and a code made with create-code is redeemed
// from the page, which only works when the server allows the page's origin.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  desktop, driver, findNode, launchBrowser, openGame, pageUrl, phoneSideways, tap, waitForDump,
  waitForNode, waitForScene,
} from './support/game_page.mjs';
import { serverEnvironment, startServer } from './support/reference_server.mjs';

let browser, server, page;
before(async () => {
  browser = await launchBrowser();
  server = await startServer(new URL(pageUrl).origin);
  page = await openGame(browser, desktop, serverEnvironment(server));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// The server's players as export-players lists them: one object a row.
async function players() {
  const [header, ...rows] = (await server.admin('export-players')).trim().split('\n');
  const cells = (line) => [...line.matchAll(/("([^"]|"")*"|[^,]*)(,|$)/g)].map((m) => m[1]).slice(0, -1);
  const names = cells(header);
  return rows.map((row) => Object.fromEntries(cells(row).map((cell, i) => [names[i], cell])));
}

test('the first start registers the player, and the page reads the id it is given', async () => {
  // The country and platform come in a second request, sent with the id the
  // registration's reply carried: only a page allowed to read it sends them.
  let found = [];
  for (const until = Date.now() + 30000; Date.now() < until; await page.waitForTimeout(200)) {
    found = await players();
    if (found.length && found[0].country) break;
  }
  assert.equal(found.length, 1, server.log());
  assert.notEqual(found[0].country, '', `the id reached the page: ${server.log()}`);
  assert.notEqual(found[0].system, '');
});

test('a code made with create-code is redeemed from the page', async () => {
  await server.admin('create-code', 'gift', '--uses', '10', '--value', '50');
  await waitForScene(page, 'menu');
  await tap(page, 'promo-code');
  await waitForNode(page, 'promo-caret');  // the field has the keyboard on opening
  await driver(page, 'text gift');
  await tap(page, 'promo-redeem');
  const face = await waitForDump(page, (d) =>
    (findNode(d.root, 'success-icon') && 'success') || (findNode(d.root, 'unsuccess-icon') && 'failure'),
  'the redemption\'s answer');
  assert.equal(face, 'success', server.log());
  assert.match(await server.admin('list-codes'), /GIFT\t50\t10\t1\t/);
  assert.deepEqual(page.problems, []);
});

// On a phone the field raises the on-screen keyboard: the page's hidden input
// takes the focus. Its typing comes as text without key events (as an
// on-screen keyboard writes); a key's Backspace deletes one letter, not two;
// Enter redeems; the keyboard goes with the window.
test('on a phone the promo field takes the on-screen keyboard\'s typing and Enter redeems', async () => {
  await server.admin('create-code', 'tap', '--uses', '10', '--value', '20');
  const phone = await openGame(browser, phoneSideways, serverEnvironment(server));
  const focused = () => phone.evaluate(() => document.activeElement && document.activeElement.id);
  await waitForScene(phone, 'menu');
  assert.notEqual(await focused(), 'keyboard');
  await tap(phone, 'promo-code');
  await waitForNode(phone, 'promo-caret');
  assert.equal(await focused(), 'keyboard');

  await phone.keyboard.insertText('tapp');
  await phone.keyboard.press('Backspace');
  await phone.keyboard.press('Enter');
  const face = await waitForDump(phone, (d) =>
    (findNode(d.root, 'success-icon') && 'success') || (findNode(d.root, 'unsuccess-icon') && 'failure'),
  'the redemption\'s answer');
  assert.equal(face, 'success', server.log());
  assert.match(await server.admin('list-codes'), /TAP\t20\t10\t1\t/);
  await tap(phone, 'promo-close');
  await waitForDump(phone, (d) => !findNode(d.root, 'promo-close') && d, 'the window closed');
  assert.notEqual(await focused(), 'keyboard');
  assert.deepEqual(phone.problems, []);
  await phone.context().close();
});
