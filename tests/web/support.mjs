// What the page's tests share: a static server for the built site, Debian's chromium through
// puppeteer-core, the page's terminal, canvas and record file as a test reads them, and a gamepad put
// in front of the page's Gamepad API.
import {after, before} from 'node:test';
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {existsSync} from 'node:fs';
import path from 'node:path';
import {createRequire} from 'node:module';

export const siteDir = process.env.GQ_WEB_SITE;
export const docsDir = process.env.GQ_DOCS;
const require = createRequire(path.resolve(process.env.GQ_WEB_NODE_MODULES, 'x.js'));
const puppeteer = require('puppeteer-core');

export const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
                      '.png': 'image/png', '.webmanifest': 'application/manifest+json'};

// Serves a site folder (the built one unless told another); `url` is its address.
export async function startServer(folder = siteDir) {
  const server = createServer(async (request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname.replace(/^\/$/, '/index.html');
    try {
      const body = await readFile(path.join(folder, path.normalize(name)));
      response.writeHead(200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream'});
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

export const chromiumPath = process.env.GQ_CHROMIUM || '/usr/bin/chromium';

// With `moreArgs`, chromium's own options on top of the tests' usual ones.
export async function launchBrowser(moreArgs = []) {
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio', ...moreArgs],
  });
}

// The server and the browser a test file's tests share: started before the first test, closed after the
// last; `site` and `browser` are live, so a test file imports them by name.
export let site;
export let browser;
export function serveAndBrowse() {
  before(async () => {
    site = await startServer();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser.close();
    site.server.close();
  });
}

// Whether chromium can start here at all; the tests are skipped only when it cannot.
export async function browserStarts() {
  if (!existsSync(chromiumPath)) return false;
  try {
    const browser = await launchBrowser();
    await browser.close();
    return true;
  } catch {
    return false;
  }
}

// The terminal's lines as the player sees them, trailing blanks cut.
export async function terminalLines(page) {
  return page.evaluate(() => {
    const buffer = window.glimmerquakePage.term.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; i++) lines.push(buffer.getLine(i).translateToString(true).trimEnd());
    while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines;
  });
}

export async function waitForTerminal(page, text, timeout = 10000) {
  await page.waitForFunction((wanted) => {
    const buffer = window.glimmerquakePage.term.buffer.active;
    for (let i = 0; i < buffer.length; i++) {
      if (buffer.getLine(i).translateToString(true).includes(wanted)) return true;
    }
    return false;
  }, {timeout, polling: 20}, text);
}

// Waits until the terminal's cursor stands on a line with the text: the question being asked now.
export async function waitForPrompt(page, text, timeout = 10000) {
  await page.waitForFunction((wanted) => {
    const buffer = window.glimmerquakePage.term.buffer.active;
    const line = buffer.getLine(buffer.baseY + buffer.cursorY);
    return window.glimmerquakePage.showingTerminal && line !== undefined &&
           line.translateToString(true).includes(wanted);
  }, {timeout, polling: 10}, text);
}

// Types a line into the terminal and presses Enter.
export async function typeLine(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

export async function waitForGraphics(page, shown = true, timeout = 10000) {
  await page.waitForFunction((wanted) => (document.getElementById('canvas').style.display === 'block') === wanted,
                             {timeout, polling: 10}, shown);
}

// Where a page stands, for a failure's message: shown or hidden, the terminal's or the canvas's turn, the
// pauses ended so far, the terminal's last lines and the page's errors.
async function pageState(page) {
  try {
    const state = await page.evaluate(() => ({
      visibility: document.visibilityState, focused: document.hasFocus(),
      terminal: window.glimmerquakePage?.showingTerminal, pauses: window.glimmerquakeProbe?.pauseEnds?.length,
    }));
    const lines = await terminalLines(page);
    return `${JSON.stringify(state)}, the terminal ending ${JSON.stringify(lines.slice(-3))}, errors ` +
           JSON.stringify(page.errors || []);
  } catch (error) {
    return `the page cannot be read (${error.message})`;
  }
}

// Asked from here rather than by a wait inside the page: at the end of a replay the page's own timers were
// once seen starved, so that a wait there never saw the end that had come.
export async function waitForEnd(page, timeout = 10000) {
  for (const start = Date.now(); !(await page.evaluate(() => window.glimmerquakePage?.ended === true));) {
    if (Date.now() - start > timeout) throw new Error(`the program did not end within ${timeout} ms: ${await pageState(page)}`);
    await sleep(20);
  }
  return page.evaluate(() => window.glimmerquakePage.exitCode);
}

// The canvas's pixels against a PNG file of the same size: the count of pixels that differ.
export async function canvasDifference(page, pngFile) {
  const png = (await readFile(pngFile)).toString('base64');
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const scratch = document.createElement('canvas');
    scratch.width = image.width;
    scratch.height = image.height;
    const context = scratch.getContext('2d');
    context.drawImage(image, 0, 0);
    const want = context.getImageData(0, 0, image.width, image.height).data;
    const got = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 640, 480).data;
    if (image.width !== 640 || image.height !== 480) return -1;
    let differing = 0;
    for (let i = 0; i < got.length; i += 4) {
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) differing++;
    }
    return differing;
  }, png);
}

// The stored record file's bytes, read from IndexedDB as a new visit of the page would.
export async function storedRecordFile(page) {
  return page.evaluate(async () => {
    await window.glimmerquakePage.ready;
    const bytes = await window.glimmerquakePage.records.readAll('quarvel.dat');
    return bytes ? Array.from(bytes) : null;
  });
}

// The same game on the scripted back end in a folder of its own (the desktop's record file is written
// there): its transcript and tones; with `picture`, the screen where the game waits for the first key
// after `keys` (or, with picture.atPause = {ms, n}, starts its n-th pause of ms) is saved to picture.png,
// and picture.laterKeys follow.
export async function scriptedPlay(folder, keys, lines, picture = null) {
  const {execFile} = await import('node:child_process');
  let args = [folder, keys, ...lines];
  if (picture && picture.atPause) {
    args = ['--picture-at-pause', picture.png, picture.laterKeys, String(picture.atPause.ms), String(picture.atPause.n),
            ...args];
  } else if (picture) {
    args = ['--picture', picture.png, picture.laterKeys, ...args];
  }
  const output = await new Promise((resolve, reject) => {
    execFile(process.env.GQ_SCRIPTED_PLAY, args, (error, stdout) => (error ? reject(error) : resolve(stdout)));
  });
  return JSON.parse(output);
}

// The text screen the transcript shows at the end of its first `through`: what follows the last clear
// before it, line by line with trailing blanks cut.
export function screenAt(transcript, through) {
  const end = transcript.indexOf(through);
  if (end < 0) throw new Error(`the transcript never shows ${JSON.stringify(through)}`);
  const before = transcript.slice(0, end + through.length);
  const screen = before.slice(before.lastIndexOf('<clear>\n') + 1 > 0 ? before.lastIndexOf('<clear>\n') + 8 : 0);
  return screen.split('\n').map((line) => line.trimEnd());
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Polls the canvas until it is the picture; the count of differing pixels it last showed otherwise.
export async function canvasBecomes(page, pngFile, timeout = 10000) {
  const until = Date.now() + timeout;
  let differing;
  do {
    differing = await canvasDifference(page, pngFile);
    if (differing === 0) return 0;
    await sleep(50);
  } while (Date.now() < until);
  return differing;
}

const probeSource = await readFile(new URL('./page_probe.js', import.meta.url), 'utf8');

// A new tab with the tests' onlooker put in before the page's own scripts: window.glimmerquakeProbe holds
// what the run did (page_probe.js).
export async function newPage(browser) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(probeSource);
  return page;
}

// A new page of the site, its errors failing the test.
export async function openPage(browser, url) {
  const page = await newPage(browser);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(url);
  return page;
}

// Answers the set-up dialogue's three questions in the terminal, each once it is asked.
export async function answerDialogue(page, sound, speed, level) {
  await waitForPrompt(page, 'Do you require sound?');
  await typeLine(page, sound);
  await waitForPrompt(page, 'Please type in the required speed');
  await typeLine(page, speed);
  await waitForPrompt(page, 'difficulty level');
  await typeLine(page, level);
}

// The clock lines and the play time come from the browser's clock, the transcript's from the scripted one.
function withoutClock(lines) {
  return lines.map((line) => line.replace(/^ (DATE|TIME): .*$/, ' $1: ...')
                                 .replace(/\d\d minute\(s\) \d\d second\(s\)/, 'mm minute(s) ss second(s)'));
}

function trimmed(lines) {
  const copy = [...lines];
  while (copy.length > 0 && copy[copy.length - 1] === '') copy.pop();
  return copy;
}

// The terminal shows the transcript's screen at the end of `through`, clock readings apart.
export async function sameScreen(page, transcript, through) {
  const {deepStrictEqual} = await import('node:assert');
  deepStrictEqual(withoutClock(trimmed(await terminalLines(page))), withoutClock(trimmed(screenAt(transcript, through))));
}

// Plays a mission from the title menu: b, the hidden landing key A, Enter on the landing screen, q; then
// the name for the table and Enter after the closing message.
export async function playWinningMission(page, name) {
  await waitForGraphics(page);
  await canvasBecomes(page, path.join(docsDir, 'title-menu.png'));
  await page.keyboard.type('bA\rq');
  await waitForPrompt(page, 'Please type in your name');
  await typeLine(page, name);
  await waitForTerminal(page, 'Press enter to continue');
}

export const recordBytes = 1813;

// Runs in the page before its own scripts: navigator.getGamepads shows window.testPad's pad while it is
// plugged in, and plugging it in or out tells the page as the browser does.
export function fakePad(pluggedAtStart, mapping) {
  const pad = {
    id: 'Test pad', index: 0, connected: true, mapping, timestamp: 0, axes: [0, 0, 0, 0],
    buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
  };
  const testPad = {
    pad,
    plugged: pluggedAtStart,
    plug(plugged) {
      testPad.plugged = plugged;
      pad.connected = plugged;
      const event = new Event(plugged ? 'gamepadconnected' : 'gamepaddisconnected');
      event.gamepad = pad;
      window.dispatchEvent(event);
    },
    // Sets a button and answers how many looks the page had taken before it.
    set(index, value) {
      pad.buttons[index] = {pressed: value > 0, touched: value > 0, value};
      pad.timestamp = performance.now();
      return window.glimmerquakeProbe.padLooks;
    },
  };
  window.testPad = testPad;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => [testPad.plugged ? pad : null, null, null, null],
  });
  if (pluggedAtStart) testPad.plug(true);
}
