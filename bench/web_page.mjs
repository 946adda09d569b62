// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build measured in headless Chromium on loopback (run through
// tests/web/run bench/web_page.mjs; a script, not a test):
//   - the page's weight as sent (compressed) until the menu shows, what of
//     it the menu needed (all but the later package, which comes while the
//     intro plays) and what the first frame needed;
//   - navigation to the first drawn frame, and to the menu (the intro plays
//     between them by design);
//   - the board's main-thread time per frame (the game's own frames, as the
//     page counts them), beside the desktop build's frame of the same board
//     from bench/board_frame_bench.cpp (engine_bench, or BRIND_ENGINE_BENCH)
//     when a release build has it.
// Each figure is the median of RUNS fresh loads (BRIND_WEB_RUNS, default 5).
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import {
  desktop, launchBrowser, openGame, waitForScene,
} from '../tests/web/support/game_page.mjs';
import { openLevelOne } from '../tests/web/support/board.mjs';

const runs = Number(process.env.BRIND_WEB_RUNS || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mb = (bytes) => (bytes / 1e6).toFixed(2);

async function oneLoad(browser) {
  const context = await browser.newContext(desktop);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  // What the menu needs is everything but the later package, which comes
  // while the intro plays.
  let sent = 0, sentAtFirstFrame = null, later = 0;
  const urls = new Map();
  cdp.on('Network.requestWillBeSent', (event) => urls.set(event.requestId, event.request.url));
  cdp.on('Network.loadingFinished', (event) => {
    sent += event.encodedDataLength;
    if (/\/later-[^/]*$/.test(urls.get(event.requestId) || '')) later += event.encodedDataLength;
  });
  await page.goto(process.env.BRIND_WEB_URL);
  await page.waitForFunction(() => globalThis.Module && Module.gameReady);
  await page.evaluate(() => Module.gameReady);
  sentAtFirstFrame = sent;
  const firstFrame = await page.evaluate(
    () => performance.getEntriesByName('brind-first-frame')[0].startTime);
  await waitForScene(page, 'menu');
  const menu = await page.evaluate(() => performance.now());
  const sentAtMenu = sent, neededForMenu = sent - later;
  await context.close();
  return { firstFrame, menu, sentAtFirstFrame, sentAtMenu, neededForMenu };
}

// The board steady (only the falling flowers move): the game's frames' own
// main-thread time over a few seconds.
async function boardFrames(browser) {
  const page = await openGame(browser, desktop, {}, '?args=--seed%2042');
  await openLevelOne(page);
  await page.waitForTimeout(1500);
  await page.evaluate(() => Module.frameTimes());  // starts the count afresh
  await page.waitForTimeout(5000);
  const times = await page.evaluate(() => Module.frameTimes());
  await page.context().close();
  return times;
}

// The desktop's steady board frame from the release build's benchmark.
function desktopFrameMs() {
  const bench = process.env.BRIND_ENGINE_BENCH ||
    fileURLToPath(new URL('../build/release/bench/engine_bench', import.meta.url));
  if (!existsSync(bench)) return null;
  const out = execFileSync(bench, ['--benchmark_filter=BoardSteadyVsWhole', '--benchmark_format=json'],
                           { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const result = JSON.parse(out).benchmarks.find((b) => b.run_type !== 'aggregate');
  return { frameMs: result.steady_ms, wholeMs: result.whole_ms };
}

const browser = await launchBrowser();
const loads = [];
for (let i = 0; i < runs; ++i) loads.push(await oneLoad(browser));
const board = await boardFrames(browser);
await browser.close();
const desk = desktopFrameMs();

const perFrame = board.total_ms / board.frames;
console.log(`page weight sent (compressed): ${mb(median(loads.map((l) => l.sentAtMenu)))} MB by the time the menu shows, ` +
            `of which the menu needed ${mb(median(loads.map((l) => l.neededForMenu)))} MB (target <= 10 MB); ` +
            `${mb(median(loads.map((l) => l.sentAtFirstFrame)))} MB by the first frame`);
console.log(`navigation -> first frame: ${median(loads.map((l) => l.firstFrame)).toFixed(0)} ms (target <= 1500 ms)`);
console.log(`navigation -> menu: ${median(loads.map((l) => l.menu)).toFixed(0)} ms (the intro included)`);
console.log(`board frame, main thread: ${perFrame.toFixed(2)} ms mean over ${board.frames} frames, ` +
            `longest ${board.longest_ms.toFixed(2)} ms`);
if (desk) {
  console.log(`desktop steady board frame (engine_bench): ${desk.frameMs.toFixed(2)} ms ` +
              `(a whole redraw ${desk.wholeMs.toFixed(2)} ms); ` +
              `browser / desktop = ${(perFrame / desk.frameMs).toFixed(2)} (target <= 2)`);
} else {
  console.log('desktop frame: build the release preset\'s engine_bench (and its resources) to compare');
}
