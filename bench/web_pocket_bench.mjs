// The page as a phone's app in headless chromium: how soon its service worker controls it, how soon an
// offline reload asks the first question, how long a tap takes to reach the game's key path, the size
// of what it keeps offline, and the idle main thread with the touch controls shown beside a blank page's.
// Figures only.
//   node bench/web_pocket_bench.mjs   (GQ_WEB_SITE, GQ_WEB_NODE_MODULES and GQ_DOCS set, as
//   bench/web_pocket_bench.sh does)
import {readFile} from 'node:fs/promises';
import {gzipSync} from 'node:zlib';
import path from 'node:path';
import {createRequire} from 'node:module';
import * as web from '../tests/web/support.mjs';

const {KnownDevices} = createRequire(path.resolve(process.env.GQ_WEB_NODE_MODULES, 'x.js'))('puppeteer-core');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? NaN : sorted[Math.floor(sorted.length / 2)];
}

// What the service worker keeps: the list it was written with.
const worker = await readFile(path.join(web.siteDir, 'sw.js'), 'utf8');
const files = JSON.parse(worker.match(/const files = (\[.*\]);/)[1]);
let keptBytes = 0;
for (const file of files) keptBytes += (await readFile(path.join(web.siteDir, file))).length;
let gameGzipped = 0;
for (const file of ['glimmerquake.js', 'glimmerquake.wasm']) {
  gameGzipped += gzipSync(await readFile(path.join(web.siteDir, file)), {level: 9}).length;
}
console.log(`kept offline: ${files.length} files, ${(keptBytes / 1024).toFixed(1)} KB; ` +
            `the game's .js + .wasm ${(gameGzipped / 1024).toFixed(1)} KB gzipped`);

const browser = await web.launchBrowser();
const controlled = [];
const offlineFirstQuestion = [];
for (let i = 0; i < 5; i++) {
  // A server of its own each time: a new origin, so each first visit is a first visit.
  const site = await web.startServer();
  const page = await browser.newPage();
  await page.goto(site.url);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 15000, polling: 'raf'});
  controlled.push(await page.evaluate(() => performance.now()));
  site.server.close();
  site.server.closeAllConnections();
  await page.setOfflineMode(true);
  await page.reload();
  await web.waitForPrompt(page, 'Do you require sound?');
  offlineFirstQuestion.push(await page.evaluate(() => window.glimmerquakePage.firstQuestionMs));
  await page.close();
}
console.log(`service worker controlling the page: median ${median(controlled).toFixed(0)} ms after the first ` +
            `navigation; offline reload to the first question: median ${median(offlineFirstQuestion).toFixed(1)} ms (5 each)`);

const site = await web.startServer();
{
  const page = await browser.newPage();
  await page.emulate(KnownDevices['Pixel 5']);
  await page.goto(site.url);
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  // From the finger's touch (as the browser stamped its event) to the game's key path having taken the
  // key (the keydown the button makes, seen after the game's own listener); and from the page's first
  // sight of the touch, which leaves out the browser's own way to the page.
  await page.evaluate(() => {
    window.tapTimes = [];
    window.tapHandling = [];
    let touched = 0;
    let seen = 0;
    document.getElementById('controls').addEventListener('pointerdown', (event) => {
      touched = event.timeStamp;
      seen = performance.now();
    }, true);
    window.addEventListener('keydown', () => {
      window.tapTimes.push(performance.now() - touched);
      window.tapHandling.push(performance.now() - seen);
    });
  });
  const buttons = await page.$$('xpath/.//div[@id="controls"]//button[text()="c" or text()="Enter"]');
  for (let i = 0; i < 10; i++) {
    await buttons[0].tap();
    await web.sleep(150);
    await buttons[1].tap();
    await web.sleep(150);
  }
  const taps = await page.evaluate(() => window.tapTimes);
  const handling = await page.evaluate(() => window.tapHandling);
  console.log(`a tap to the key in the game's queue: median ${median(taps).toFixed(2)} ms, ` +
              `most ${Math.max(...taps).toFixed(2)} ms of ${taps.length} (a frame is 16.7 ms); from the page's ` +
              `first sight of it: median ${median(handling).toFixed(3)} ms, most ${Math.max(...handling).toFixed(3)} ms`);

  const busy = async (target, seconds) => {
    const session = await target.createCDPSession();
    await session.send('Performance.enable');
    const taskTime = async () =>
      (await session.send('Performance.getMetrics')).metrics.find((metric) => metric.name === 'TaskDuration').value;
    const before = await taskTime();
    await web.sleep(seconds * 1000);
    return (100 * ((await taskTime()) - before)) / seconds;
  };
  await web.sleep(500);
  const blank = await browser.newPage();
  await blank.goto('about:blank');
  const [controls, empty] = await Promise.all([busy(page, 10), busy(blank, 10)]);
  console.log(`idle title menu with the touch controls shown: main thread ${controls.toFixed(3)} % busy over 10 s; ` +
              `a blank page beside it ${empty.toFixed(3)} %`);
  await blank.close();
  await page.close();
}
await browser.close();
site.server.close();
