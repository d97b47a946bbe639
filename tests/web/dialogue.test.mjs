// The set-up dialogue and the closing message in the page's terminal, text for text against the scripted
// game's transcript; an answer that is no level asks again; after the end the page offers a new run.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtemp} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import * as web from './support.mjs';
import {browser, site} from './support.mjs';

web.serveAndBrowse();

test('the questions, a level asked again and the closing message are the scripted texts', async () => {
  const lines = ['N', '500', '7', 'N', '500', '1', ''];
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-'));
  const scripted = await web.scriptedPlay(folder, 'q', lines);
  assert.equal(scripted.exitCode, 0);

  const page = await web.openPage(browser, site.url);
  await web.waitForPrompt(page, 'Do you require sound?');
  await web.sameScreen(page, scripted.transcript, 'Do you require sound? [Y/N]: ');
  await web.answerDialogue(page, 'N', '500', '7');
  await web.waitForPrompt(page, 'Do you require sound?');
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  await page.keyboard.press('q');
  await web.waitForTerminal(page, 'Press enter to continue');
  await web.sameScreen(page, scripted.transcript, 'Press enter to continue....\n');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('after the end, Play again starts a fresh run', async () => {
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  await page.keyboard.press('q');
  await web.waitForTerminal(page, 'Press enter to continue');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page), 0);
  assert.equal(await page.$eval('#again', (button) => button.offsetParent !== null), true);

  await page.click('#again');
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  assert.equal(await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png')), 0);
  assert.equal(await page.evaluate(() => window.glimmerquakePage.ended), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

async function pressCtrlC(page) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
}

test('Ctrl+C ends the run with code 130, in the terminal and on the canvas', async () => {
  const page = await web.openPage(browser, site.url);
  await web.waitForPrompt(page, 'Do you require sound?');
  await pressCtrlC(page);
  assert.equal(await web.waitForEnd(page), 130);

  await page.click('#again');
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  await pressCtrlC(page);
  assert.equal(await web.waitForEnd(page), 130);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Ctrl+C in a flight ends the run in the middle of its long tick pause', async () => {
  const page = await web.openPage(browser, site.url);
  // At speed 30000 a tick pauses for half a minute: the run ends long before it is over.
  await web.answerDialogue(page, 'N', '30000', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  await page.keyboard.press('b');
  await web.sleep(1000);
  await pressCtrlC(page);
  assert.equal(await web.waitForEnd(page, 10000), 130);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Alt+Enter toggles fullscreen while the title menu waits for a key', async () => {
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  for (const wanted of ['screen', null]) {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    await page.waitForFunction((id) => (document.fullscreenElement ? document.fullscreenElement.id : null) === id,
                                {timeout: 5000, polling: 20}, wanted);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});
