// The browser's page in headless chromium: its size, the first question's time, the main thread's load
// in the idle title menu (without a gamepad and with one) and in a flight, and how late the pauses end.
// Figures only.
//   node bench/web_bench.mjs   (GQ_WEB_SITE, GQ_WEB_NODE_MODULES and GQ_DOCS set, as bench/web_bench.sh does)
import {readFile} from 'node:fs/promises';
import {gzipSync} from 'node:zlib';
import path from 'node:path';
import * as web from '../tests/web/support.mjs';

for (const name of ['glimmerquake.js', 'glimmerquake.wasm', 'xterm.js']) {
  const bytes = await readFile(path.join(web.siteDir, name));
  console.log(`${name}: ${bytes.length} bytes, ${gzipSync(bytes, {level: 9}).length} gzipped`);
}

const site = await web.startServer();
const browser = await web.launchBrowser();

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? NaN : sorted[Math.floor(sorted.length / 2)];
}

// The main thread's busy share over `seconds`, from chromium's own count of task time.
async function busyShare(page, seconds) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const taskTime = async () =>
    (await session.send('Performance.getMetrics')).metrics.find((metric) => metric.name === 'TaskDuration').value;
  const before = await taskTime();
  const counts = () => page.evaluate(() => [window.glimmerquakePage.pauses.length, window.glimmerquakePage.padLooks]);
  const [wakesBefore, looksBefore] = await counts();
  await web.sleep(seconds * 1000);
  const busy = (await taskTime()) - before;
  const [wakesAfter, looksAfter] = await counts();
  return {percent: (100 * busy) / seconds, deadlineWaits: wakesAfter - wakesBefore,
          padLooksPerSecond: (looksAfter - looksBefore) / seconds};
}

const firstQuestion = [];
for (let i = 0; i < 5; i++) {
  const page = await web.openPage(browser, site.url);
  await web.waitForPrompt(page, 'Do you require sound?');
  firstQuestion.push(await page.evaluate(() => window.glimmerquakePage.firstQuestionMs));
  await page.close();
}
console.log(`first question after navigation: median ${median(firstQuestion).toFixed(1)} ms of 5 loads`);

{
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  await web.sleep(500);
  const idle = await busyShare(page, 10);
  console.log(`idle title menu: main thread ${idle.percent.toFixed(3)} % busy over 10 s, ${idle.deadlineWaits} deadline waits, ` +
              `${idle.padLooksPerSecond.toFixed(1)} pad looks a second`);
  for (const key of ['c', 'x', 'Enter']) {
    await page.keyboard.press(key);
    await web.sleep(300);
  }
  const keyToCanvas = await page.evaluate(() => [...window.glimmerquakePage.keyToCanvas]);
  console.log(`key to a changed canvas: ${keyToCanvas.map((ms) => ms.toFixed(1)).join(', ')} ms ` +
              '(the credits page on c, the menu again after Enter)');
  await page.keyboard.press('b');
  await web.sleep(1500);
  const flight = await busyShare(page, 10);
  console.log(`flight at speed 500: main thread ${flight.percent.toFixed(3)} % busy over 10 s`);
  await page.close();
}

{
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(web.fakePad, true, 'standard');
  await page.goto(site.url);
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  await web.sleep(500);
  const idle = await busyShare(page, 10);
  console.log(`idle title menu, a pad plugged in: main thread ${idle.percent.toFixed(3)} % busy over 10 s, ` +
              `${idle.deadlineWaits} deadline waits, ${idle.padLooksPerSecond.toFixed(1)} pad looks a second`);
  // X (the credits) and Start (Enter, the menu again), each held for 100 ms.
  for (const button of [2, 9]) {
    await page.evaluate((index) => window.testPad.set(index, 1), button);
    await web.sleep(100);
    await page.evaluate((index) => window.testPad.set(index, 0), button);
    await web.sleep(300);
  }
  const padToCanvas = await page.evaluate(() => [...window.glimmerquakePage.keyToCanvas]);
  console.log(`pad press seen to a changed canvas: ${padToCanvas.map((ms) => ms.toFixed(1)).join(', ')} ms ` +
              '(the credits page on X, the menu again after Start)');
  await page.close();
}

{
  // What the browser's frames alone cost: an animation frame loop that does nothing, without a pad.
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  await page.evaluate(() => {
    const frame = () => requestAnimationFrame(frame);
    frame();
  });
  await web.sleep(500);
  const frames = await busyShare(page, 10);
  console.log(`idle title menu with an empty animation frame loop: main thread ${frames.percent.toFixed(3)} % busy over 10 s`);
  await page.close();
}

for (const speed of ['20', '500']) {
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'N', speed, '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  await page.evaluate(() => { window.glimmerquakePage.pauses.length = 0; });
  await page.keyboard.press('b');
  await web.sleep(speed === '20' ? 800 : 8000);
  const late = await page.evaluate(() => [...window.glimmerquakePage.pauses]);
  console.log(`flight at speed ${speed}: ${late.length} pause ends, median ${median(late).toFixed(3)} ms late, ` +
              `worst ${Math.max(...late).toFixed(3)} ms`);
  await page.close();
}

await browser.close();
site.server.close();
