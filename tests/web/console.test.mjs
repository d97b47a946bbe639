// The page's terminal as a terminal emulator: Ctrl+C over selected text copies it and the run goes on; a
// line keeps what the desktop's console line keeps, so a paste far longer than any answer still records
// the win as the desktop game records it.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtemp, readFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import * as web from './support.mjs';
import {browser, site} from './support.mjs';

web.serveAndBrowse();

// A fresh record file and a win at speed 20, level 1, on the desktop: the file it leaves.
async function desktopWin(name) {
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-desktop-'));
  await web.scriptedPlay(folder, 'bA\rq', ['N', '0', '0', 'N', '20', '1', name, '']);
  return readFile(path.join(folder, 'quarvel.dat'));
}

// A page of its own browser context (its own IndexedDB), at the name prompt after a fresh file and a win.
async function atNamePrompt() {
  const context = await browser.createBrowserContext();
  const page = await web.openPage(context, site.url);
  page.browserContext = context;
  await web.answerDialogue(page, 'N', '0', '0');
  await web.answerDialogue(page, 'N', '20', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  await page.keyboard.type('bA\rq');
  await web.waitForPrompt(page, 'Please type in your name');
  return page;
}

async function finishWin(page) {
  await page.keyboard.press('Enter');
  await web.waitForTerminal(page, 'Press enter to continue');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page), 0);
  return Buffer.from(await web.storedRecordFile(page));
}

test('Ctrl+C over selected text copies it, and the run goes on to record the win', async () => {
  const expected = await desktopWin('Ann');
  const page = await atNamePrompt();
  await page.keyboard.type('Ann');
  await page.evaluate(() => {
    window.copied = [];
    document.addEventListener('copy', (event) => window.copied.push(event.clipboardData.getData('text/plain')));
    window.glimmerquakePage.term.selectAll();
  });
  const selection = await page.evaluate(() => window.glimmerquakePage.term.getSelection());
  assert.match(selection, /Please type in your name: Ann/);
  // As a browser does with its copy key: the copy command runs unless the page took the key.
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC', {commands: ['copy']});
  await page.keyboard.up('Control');
  await web.sleep(300);
  assert.equal(await page.evaluate(() => window.glimmerquakePage.ended), false);
  assert.deepEqual(await page.evaluate(() => window.copied), [selection]);
  assert.deepEqual(await finishWin(page), expected);
  assert.deepEqual(page.errors, []);
  await page.browserContext.close();
});

test('a paste of 8 MB at the name prompt keeps what the desktop keeps and records the win', async () => {
  // The desktop keeps 1,020 bytes of a line, and a name of its first 12 characters.
  const expected = await desktopWin('Annabel Lee ' + 'x'.repeat(3000));
  const page = await atNamePrompt();
  await page.evaluate(() => window.glimmerquakePage.term.paste('Annabel Lee ' + 'é'.repeat(4 << 20)));
  // The echo stops where the line does: 12 bytes of ASCII, then 504 characters of two bytes each.
  const lines = await web.terminalLines(page);
  const from = lines.findIndex((line) => line.includes('Please type in your name: '));
  const echoed = lines.slice(from).join('').split('Please type in your name: ')[1];
  assert.equal(echoed, 'Annabel Lee ' + 'é'.repeat(504));
  assert.deepEqual(await finishWin(page), expected);
  assert.deepEqual(page.errors, []);
  await page.browserContext.close();
});
