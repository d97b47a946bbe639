// The browser's page in headless chromium: its size, the first question's time, the main thread's load
// in the idle title menu (without a gamepad and with one) and in a flight, the 43-pause flight's length
// at speeds 20, 100 and 500 beside the desktop's, the tick period and how late the pauses end, how soon a
// tone sounds, and what a win's append costs with record files of 1, 10 and 100 MB (GQ_WEB_BENCH=records
// prints only those, GQ_WEB_BENCH=pace only the flight's length: GQ_WEB_PACE_SPEEDS and GQ_WEB_PACE_ROUNDS
// choose its speeds and the rounds below speed 500). Figures only.
//   node bench/web_bench.mjs   (GQ_WEB_SITE, GQ_WEB_NODE_MODULES and GQ_DOCS set, as bench/web_bench.sh does;
//   GQ_DESKTOP_FLIGHT names flight_bench's output of the same run, for the desktop's figures)
import {mkdtemp, readFile, readdir, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {existsSync, readFileSync} from 'node:fs';
import {gzipSync} from 'node:zlib';
import path from 'node:path';
import * as web from '../tests/web/support.mjs';

for (const name of process.env.GQ_WEB_BENCH ? [] : ['glimmerquake.js', 'glimmerquake.wasm', 'xterm.js']) {
  const bytes = await readFile(path.join(web.siteDir, name));
  console.log(`${name}: ${bytes.length} bytes, ${gzipSync(bytes, {level: 9}).length} gzipped`);
}

const site = await web.startServer();
const browser = await web.launchBrowser();
const onlyRecords = process.env.GQ_WEB_BENCH === 'records';
const onlyPace = process.env.GQ_WEB_BENCH === 'pace';

function mean(values) {
  return values.reduce((sum, value) => sum + value, 0) / values.length;
}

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
  const counts = () => page.evaluate(() => [window.glimmerquakeProbe.pauses.length, window.glimmerquakeProbe.padLooks]);
  const [wakesBefore, looksBefore] = await counts();
  await web.sleep(seconds * 1000);
  const busy = (await taskTime()) - before;
  const [wakesAfter, looksAfter] = await counts();
  return {percent: (100 * busy) / seconds, deadlineWaits: wakesAfter - wakesBefore,
          padLooksPerSecond: (looksAfter - looksBefore) / seconds};
}

// flight_bench's figures for the desktop, by speed, once a way of presenting (in the order of
// desktopWays()): `pattern` holds one number.
function desktopFigures(pattern) {
  const file = process.env.GQ_DESKTOP_FLIGHT;
  const figures = new Map();
  if (!file || !existsSync(file)) return figures;
  let speed = null;
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const flight = /^flight at speed (\d+),/.exec(line);
    if (flight) speed = flight[1];
    const figure = pattern.exec(line);
    if (figure && speed !== null) figures.set(speed, [...(figures.get(speed) || []), Number(figure[1])]);
  }
  return figures;
}

// The ways of presenting flight_bench's output went through, in its order.
function desktopWays() {
  const file = process.env.GQ_DESKTOP_FLIGHT;
  if (!file || !existsSync(file)) return [];
  return [...readFileSync(file, 'utf8').matchAll(/^presenting through the (.*)$/gm)].map((way) => way[1]);
}

// The flight at level 1 with no key, as a player's page plays it: nothing reads the canvas back (a read
// costs the game's thread, and moves the canvas out of the graphics processor where there is one). From the
// start of the first tick pause, where the flight's first picture is shown, to the canvas change after the
// last tick that shows the crash message, as flight_bench times it on the desktop; and each tick's time
// outside its pause (its drawing, key tests and the hand-back to the browser).
async function flightToCrash(speed) {
  const page = await web.openPage(browser, site.url);
  try {
    await web.answerDialogue(page, 'N', String(speed), '1');
    await web.waitForGraphics(page);
    // The title menu is drawn once and then rests.
    await web.sleep(1000);
    await page.evaluate(() => window.glimmerquakeProbe.runStarted());
    const session = await page.createCDPSession();
    await session.send('Performance.enable');
    const taskTime = async () =>
      (await session.send('Performance.getMetrics')).metrics.find((metric) => metric.name === 'TaskDuration').value;
    const busyBefore = await taskTime();
    await page.keyboard.press('b');
    await web.sleep(43 * speed);
    const probe = {};
    for (const until = Date.now() + 30000; Date.now() < until; await web.sleep(100)) {
      Object.assign(probe, await page.evaluate(() => {
        const {pauseStarts, pauseEnds, pauseLengths, canvasChanges} = window.glimmerquakeProbe;
        return {starts: [...pauseStarts], ends: [...pauseEnds], lengths: [...pauseLengths], changes: [...canvasChanges]};
      }));
      const ticks = probe.lengths.flatMap((ms, i) => (ms === speed ? [i] : []));
      if (ticks.length < 43) continue;
      const last = ticks[42];
      const crash = probe.changes.find((at) => at > probe.ends[last]);
      if (crash === undefined) continue;
      const outside = ticks.slice(1, 43).map((tick, i) => probe.starts[tick] - probe.ends[ticks[i]]);
      // The main thread's time over the flight and its crash message, a tick's share (the key press and the
      // flight's first screen included, as in the desktop's processor time).
      const busyMs = (1000 * ((await taskTime()) - busyBefore)) / 43;
      return {ms: crash - probe.starts[ticks[0]], outsideMs: mean(outside), busyMs};
    }
    throw new Error(`no crash message at speed ${speed}`);
  } finally {
    await page.close();
  }
}

if (!onlyRecords) {
  const toCrash = desktopFigures(/first picture to crash message: ([\d.]+) ms/);
  const outside = desktopFigures(/of it outside the tick pause: median ([\d.]+) ms/);
  const seconds = desktopFigures(/^flight at speed \d+, level 1, no key: ([\d.]+) s/);
  const cpuShare = desktopFigures(/CPU ([\d.]+) % of a core over the flight/);
  const ways = desktopWays();
  const rounds = Number(process.env.GQ_WEB_PACE_ROUNDS || 3);
  const speeds = (process.env.GQ_WEB_PACE_SPEEDS || '20,100,500').split(',').map(Number);
  for (const speed of speeds) {
    const flights = [];
    for (let round = 0; round < (speed === 500 ? 1 : rounds); round++) flights.push(await flightToCrash(speed));
    const ms = median(flights.map((flight) => flight.ms));
    const desktop = toCrash.get(String(speed)) || [];
    const against = desktop.length === 0 ? 'no desktop figure (GQ_DESKTOP_FLIGHT)' :
      desktop.map((figure, i) => `desktop (${ways[i]}) ${figure.toFixed(1)} ms, page/desktop ${(ms / figure).toFixed(4)}`).join('; ');
    console.log(`43-pause flight at speed ${speed}, first picture to crash message: page ${ms.toFixed(1)} ms ` +
                `(median of ${flights.length}: ${flights.map((flight) => flight.ms.toFixed(1)).join(', ')}), ` +
                `${against}, the pauses alone ${43 * speed} ms`);
    const desktopOutside = outside.get(String(speed)) || [];
    console.log(`  a tick outside its pause: page mean ${median(flights.map((flight) => flight.outsideMs)).toFixed(3)} ms` +
                (desktopOutside.length === 0 ? '' : `, desktop median ${desktopOutside.map((figure) => figure.toFixed(3)).join(' / ')} ms`));
    // The desktop's processor time of the whole flight (its 15 ms start and its crash screen's present
    // included), a tick's share: the game's own process, not the display server's.
    const desktopCpu = (seconds.get(String(speed)) || []).map((s, i) => (s * 1000 * cpuShare.get(String(speed))[i]) / 100 / 43);
    console.log(`  what a tick costs: page main thread ${median(flights.map((flight) => flight.busyMs)).toFixed(3)} ms` +
                (desktopCpu.length === 0 ? '' : `, desktop processor ${desktopCpu.map((figure) => figure.toFixed(3)).join(' / ')} ms`));
  }
}

if (!onlyRecords && !onlyPace) {
  const firstQuestion = [];
  for (let i = 0; i < 5; i++) {
    const page = await web.openPage(browser, site.url);
    await web.waitForPrompt(page, 'Do you require sound?');
    firstQuestion.push(await page.evaluate(() => window.glimmerquakeProbe.firstQuestionMs));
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
    const keyToCanvas = await page.evaluate(() => [...window.glimmerquakeProbe.keyToCanvas]);
    console.log(`key to a changed canvas: ${keyToCanvas.map((ms) => ms.toFixed(1)).join(', ')} ms ` +
                '(the credits page on c, the menu again after Enter)');
    await page.keyboard.press('b');
    await web.sleep(1500);
    const flight = await busyShare(page, 10);
    console.log(`flight at speed 500: main thread ${flight.percent.toFixed(3)} % busy over 10 s`);
    await page.close();
  }

  {
    const page = await web.newPage(browser);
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
    const padToCanvas = await page.evaluate(() => [...window.glimmerquakeProbe.keyToCanvas]);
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

  // The desktop's median tick period at each speed, from flight_bench's output (once a way of presenting).
  const desktop = desktopFigures(/tick period \(against \d+ ms\): median ([\d.]+) ms/);

  for (const [speed, seconds] of [['20', 0.7], ['500', 8]]) {
    const page = await web.openPage(browser, site.url);
    await web.answerDialogue(page, 'N', speed, '1');
    await web.waitForGraphics(page);
    await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
    await page.evaluate(() => {
      window.glimmerquakeProbe.pauses.length = 0;
      window.glimmerquakeProbe.pauseEnds.length = 0;
    });
    await page.keyboard.press('b');
    // Within the flight's 43 ticks: its crash pauses differently.
    await web.sleep(seconds * 1000);
    const {late, ends} = await page.evaluate(() => ({late: [...window.glimmerquakeProbe.pauses],
                                                     ends: [...window.glimmerquakeProbe.pauseEnds]}));
    const periods = ends.slice(1).map((end, i) => end - ends[i]);
    const onDesktop = desktop.has(speed) ? `, desktop ${desktop.get(speed).join(' / ')} ms` : '';
    console.log(`flight at speed ${speed}: tick period median ${median(periods).toFixed(3)} ms ` +
                `of ${periods.length}${onDesktop}, ` +
                `range ${Math.min(...periods).toFixed(1)} to ${Math.max(...periods).toFixed(1)} ms`);
    console.log(`  ${late.length} deadline waits, median ${median(late).toFixed(3)} ms late, ` +
                `worst ${Math.max(...late).toFixed(3)} ms`);
    await page.close();
  }

  // From toneOn to the moment the speaker's gain rises in the running graph, seen by a worklet on the gain's
  // output that tells the page when its samples leave silence; the device's output latency comes on top.
  // The landing's tune starts once from silence: three landings, a page each.
  const starts = [];
  let outputMs = NaN;
  for (let landing = 0; landing < 3; landing++) {
    const page = await web.openPage(browser, site.url);
    await web.answerDialogue(page, 'Y', '20', '1');
    await web.waitForGraphics(page);
    await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
    await page.keyboard.press('c');
    await page.evaluate(async () => {
      const audio = window.glimmerquakeProbe.audio;
      const source = `registerProcessor('rise', class extends AudioWorkletProcessor {
        constructor() { super(); this.silent = true; }
        process(inputs) {
          const samples = inputs[0][0];
          let loudest = 0;
          if (samples) for (const sample of samples) loudest = Math.max(loudest, Math.abs(sample));
          if (this.silent && loudest > 0.01) this.port.postMessage(0);
          this.silent = loudest < 0.0001;
          return true;
        }
      });`;
      await audio.context.audioWorklet.addModule(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
      const tap = new AudioWorkletNode(audio.context, 'rise');
      audio.gain.connect(tap).connect(audio.context.destination);
      window.rises = [];
      tap.port.onmessage = () => window.rises.push(performance.now());
    });
    await page.keyboard.press('Enter');
    await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
    await page.keyboard.type('bA\r');
    await web.sleep(3000);
    const {tones, rises, latency} = await page.evaluate(() => ({
      tones: window.glimmerquakeProbe.tones, rises: window.rises,
      latency: 1000 * window.glimmerquakeProbe.audio.context.outputLatency}));
    outputMs = latency;
    // Each rise belongs to the last tone that went on before it, one that followed silence.
    for (const rise of rises) {
      const index = tones.findLastIndex((tone) => tone.on <= rise);
      if (index >= 0 && (index === 0 || tones[index - 1].off !== null && tones[index - 1].off < tones[index].on)) {
        starts.push(rise - tones[index].on);
      }
    }
    await page.close();
  }
  console.log(`tone start, toneOn to the gain rising in the graph: median ${median(starts).toFixed(1)} ms ` +
              `of ${starts.length} tones, worst ${Math.max(...starts).toFixed(1)} ms; ` +
              `the device adds ${outputMs.toFixed(1)} ms`);

}

// The renderer's resident memory (its peak so far, and now), in MB: the page's own process, found by the
// browser's list of its processes.
async function rendererMemory(page) {
  const session = await page.browser().target().createCDPSession();
  const {processInfo} = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  const figures = [];
  for (const process of processInfo.filter((info) => info.type === 'renderer')) {
    try {
      const status = await readFile(`/proc/${process.id}/status`, 'utf8');
      const kb = (name) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(status)[1]);
      figures.push({peak: kb('VmHWM') / 1024, now: kb('VmRSS') / 1024});
    } catch {
      // A process gone meanwhile.
    }
  }
  return figures.sort((a, b) => b.now - a.now)[0] || {peak: NaN, now: NaN};
}

// A record file of that many records loaded into a page of its own, a win played to its name prompt, and the name's
// Enter timed to the listing that follows the append; the bytes that crossed between the page's store and
// the game on the way (counted around the store's calls, where the page has its chunked store).
async function appendCost(records) {
  const megabytes = (records * web.recordBytes) / (1 << 20);
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-bench-'));
  const file = path.join(folder, 'quarvel.dat');
  await writeFile(file, Buffer.alloc(records * web.recordBytes));
  const context = await browser.createBrowserContext();
  const page = await web.openPage(context, site.url);
  try {
    await (await page.$('#upload')).uploadFile(file);
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Loaded'),
                               {timeout: 120000});
    await web.answerDialogue(page, 'N', '20', '1');
    await web.waitForGraphics(page);
    await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
    await page.keyboard.type('bA\rq');
    await web.waitForPrompt(page, 'Please type in your name');
    await page.keyboard.type('Eve');
    await page.evaluate(() => {
      const records = window.glimmerquakePage.records;
      window.storeBytes = null;
      if (!records.append) return;
      window.storeBytes = {read: 0, appended: 0, appends: 0};
      const read = records.read.bind(records);
      const append = records.append.bind(records);
      records.read = async (...args) => {
        const bytes = await read(...args);
        window.storeBytes.read += bytes.length;
        return bytes;
      };
      records.append = async (name, bytes, expect) => {
        window.storeBytes.appended += bytes.length;
        window.storeBytes.appends++;
        return append(name, bytes, expect);
      };
    });
    const before = await rendererMemory(page);
    const start = performance.now();
    await page.keyboard.press('Enter');
    await web.waitForTerminal(page, 'Press enter to continue', 120000);
    const ms = performance.now() - start;
    const after = await rendererMemory(page);
    const bytes = await page.evaluate(() => window.storeBytes);
    const copied = bytes === null ? 'bytes not counted (no chunked store)'
                                  : `${bytes.read} bytes read and ${bytes.appended} appended in ${bytes.appends} append(s)`;
    console.log(`record file of ${megabytes.toFixed(1)} MB (${records} records): ` +
                `Enter to the listing ${ms.toFixed(1)} ms; ${copied}; renderer ${before.now.toFixed(0)} MB before, ` +
                `${after.now.toFixed(0)} MB after, peak ${after.peak.toFixed(0)} MB`);
  } catch (error) {
    console.log(`record file of ${megabytes.toFixed(1)} MB (${records} records): the win was not recorded (${error.message}; ` +
                `page errors: ${page.errors.join(' | ') || 'none'})`);
  } finally {
    await context.close();
  }
}

// 1, 10 and 100 MB, and a file of 10,000 records.
if (!onlyPace) {
  for (const records of [579, 5784, 10000, 57837]) await appendCost(records);
}

await browser.close();
site.server.close();
