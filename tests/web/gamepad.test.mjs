// A gamepad on the page: a pad of the standard layout put in front of the Gamepad API before the page
// loads (or plugged in later), its buttons and trigger pressed, against the screens the scripted game
// draws for the keyboard keys they stand for; a pad pulled out, and one the browser does not map.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtemp} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import * as web from './support.mjs';
import {browser, site} from './support.mjs';

web.serveAndBrowse();

// The standard layout's buttons.
const A = 0, X = 2, Y = 3, RT = 7, START = 9, UP = 12, DOWN = 13;

async function openPageWithPad(pluggedAtStart, mapping = 'standard') {
  const page = await web.newPage(browser);
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.evaluateOnNewDocument(web.fakePad, pluggedAtStart, mapping);
  await page.goto(site.url);
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  assert.equal(await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png')), 0);
  return page;
}

async function padLooks(page) {
  return page.evaluate(() => window.glimmerquakeProbe.padLooks);
}

// Sets a button (for the trigger, how far it is pressed) and waits until the page has looked at it.
async function setButton(page, index, value) {
  const looksBefore = await page.evaluate((i, v) => window.testPad.set(i, v), index, value);
  await page.waitForFunction((n) => window.glimmerquakeProbe.padLooks > n, {timeout: 5000, polling: 'raf'},
                             looksBefore);
}

async function pressButton(page, index) {
  await setButton(page, index, 1);
  await setButton(page, index, 0);
}

// The screen the scripted game shows for keyboard keys, saved where it waits for the next key (or at the
// n-th 500 ms pause of a flight's ticks).
async function scriptedPicture(keys, laterKeys, atPause = undefined) {
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-'));
  const png = path.join(folder, 'expected.png');
  await web.scriptedPlay(folder, keys, ['N', '500', '1', ''], {png, laterKeys, atPause});
  return png;
}

test('a pad plugged in before the page: A begins a flight, the D-pad and the trigger step its thrust', async () => {
  // A is b, then Enter (which the flight reads and ignores); up, up, up, down; the trigger a little over
  // half way is 5. Each tick reads one key: the seventh tick shows all of them played.
  const png = await scriptedPicture('b\r12325', 'qq', {ms: 500, n: 7});
  const page = await openPageWithPad(true);
  assert.ok((await padLooks(page)) > 0, 'the page looks at a pad plugged in before it loaded');
  await pressButton(page, A);
  for (const button of [UP, UP, UP, DOWN]) await pressButton(page, button);
  await setButton(page, RT, 0.55);
  assert.equal(await web.canvasBecomes(page, png), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a pad plugged in at the title menu plays, and pulled out is looked at no more', async () => {
  const credits = await scriptedPicture('c', '\rq');
  // The credits' text erased in black takes the stars beneath with it: the menu is not the first one.
  const menuAgain = await scriptedPicture('c\r', 'q');
  const instructions = await scriptedPicture('c\ri', '\rq');
  const page = await openPageWithPad(false);
  await web.sleep(200);
  assert.equal(await padLooks(page), 0, 'with no pad the page never looks for one');

  await page.evaluate(() => window.testPad.plug(true));
  // The title menu rests with no deadline: only the pad's press wakes it.
  await pressButton(page, X);
  assert.equal(await web.canvasBecomes(page, credits), 0);
  await pressButton(page, START);
  assert.equal(await web.canvasBecomes(page, menuAgain), 0);

  await page.evaluate(() => window.testPad.plug(false));
  const looksWhenPulledOut = await padLooks(page);
  await page.evaluate((y) => window.testPad.set(y, 1), Y);
  await web.sleep(300);
  assert.equal(await padLooks(page), looksWhenPulledOut, 'a pad pulled out is looked at no more');
  assert.equal(await web.canvasDifference(page, menuAgain), 0);
  await page.keyboard.press('i');
  assert.equal(await web.canvasBecomes(page, instructions), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a pad the browser does not map to the standard layout is not looked at', async () => {
  const page = await openPageWithPad(true, '');
  await page.evaluate((x) => window.testPad.set(x, 1), X);
  await web.sleep(300);
  assert.equal(await padLooks(page), 0);
  assert.equal(await web.canvasDifference(page, path.join(web.docsDir, 'title-menu.png')), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});
