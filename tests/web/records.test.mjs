// The record file in the browser: a fresh file and a win, the table and the stored bytes the desktop game
// writes for the same answers; a reload and a second win, both kept; the download is those bytes.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtemp, readFile, readdir, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import * as web from './support.mjs';
import {browser, site} from './support.mjs';

web.serveAndBrowse();

async function downloaded(page, folder) {
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
  await page.click('#download');
  const file = path.join(folder, 'quarvel.dat');
  for (let i = 0; i < 100; i++) {
    if ((await readdir(folder)).includes('quarvel.dat')) return readFile(file);
    await web.sleep(50);
  }
  throw new Error('no quarvel.dat was downloaded');
}

test('two wins, a reload between them, are both kept as the desktop game keeps them', async () => {
  const desktop = await mkdtemp(path.join(tmpdir(), 'gq-web-desktop-'));
  const first = await web.scriptedPlay(desktop, 'bA\rq', ['N', '0', '0', 'N', '20', '1', 'Ann', '']);
  const afterFirst = await readFile(path.join(desktop, 'quarvel.dat'));
  const second = await web.scriptedPlay(desktop, 'bA\rq', ['N', '20', '1', 'Bea', '']);
  const afterSecond = await readFile(path.join(desktop, 'quarvel.dat'));
  assert.equal(afterSecond.length, 9 * web.recordBytes);

  const page = await web.openPage(browser, site.url);
  assert.equal(await web.storedRecordFile(page), null);
  await web.answerDialogue(page, 'N', '0', '0');
  await web.answerDialogue(page, 'N', '20', '1');
  await web.playWinningMission(page, 'Ann');
  await web.sameScreen(page, first.transcript, 'Press enter to continue....\n');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page), 0);
  assert.deepEqual(Buffer.from(await web.storedRecordFile(page)), afterFirst);

  await page.reload();
  await web.answerDialogue(page, 'N', '20', '1');
  await web.playWinningMission(page, 'Bea');
  await web.sameScreen(page, second.transcript, 'Press enter to continue....\n');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page), 0);
  assert.deepEqual(Buffer.from(await web.storedRecordFile(page)), afterSecond);

  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-download-'));
  assert.deepEqual(await downloaded(page, folder), afterSecond);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a loaded record file is the one the next run lists and adds to', async () => {
  const desktop = await mkdtemp(path.join(tmpdir(), 'gq-web-desktop-'));
  await web.scriptedPlay(desktop, 'bA\rq', ['N', '0', '0', 'N', '20', '1', 'Cyd', '']);
  const table = path.join(desktop, 'quarvel.dat');
  const loaded = await readFile(table);
  const upload = path.join(await mkdtemp(path.join(tmpdir(), 'gq-web-load-')), 'quarvel.dat');
  await writeFile(upload, loaded);
  const next = await web.scriptedPlay(desktop, 'bA\rq', ['N', '20', '2', 'Dee', '']);

  const page = await web.openPage(browser, site.url);
  // The tests before this one left a table in the browser: the page asks before it replaces it.
  page.on('dialog', (dialog) => dialog.accept());
  const input = await page.$('#upload');
  await input.uploadFile(upload);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Loaded'));
  await web.answerDialogue(page, 'N', '20', '2');
  await web.playWinningMission(page, 'Dee');
  await web.sameScreen(page, next.transcript, 'Press enter to continue....\n');
  await page.keyboard.press('Enter');
  await web.waitForEnd(page);
  const stored = Buffer.from(await web.storedRecordFile(page));
  assert.equal(stored.length, loaded.length + web.recordBytes);
  assert.deepEqual(stored, await readFile(table));
  await page.close();
});

test('a win the browser refuses to store is error 101 and leaves the stored file as it was', async () => {
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'N', '0', '0');
  await web.answerDialogue(page, 'N', '20', '1');
  const fresh = await web.storedRecordFile(page);
  assert.equal(fresh.length, 7 * web.recordBytes);
  // A full quota: the store refuses every write from here on.
  await page.evaluate(() => {
    window.glimmerquakePage.records.append = () => Promise.reject(new DOMException('full', 'QuotaExceededError'));
  });
  await web.waitForGraphics(page);
  await page.keyboard.type('bA\rq');
  await web.waitForPrompt(page, 'Please type in your name');
  await web.typeLine(page, 'Ann');
  assert.equal(await web.waitForEnd(page), 101);
  assert.match((await web.terminalLines(page)).join('\n'), /Runtime error 101 at /);
  assert.deepEqual(await web.storedRecordFile(page), fresh);
  await page.close();
});

test('a name beyond ASCII is stored in code page 437 as the desktop stores it', async () => {
  const desktop = await mkdtemp(path.join(tmpdir(), 'gq-web-desktop-'));
  const scripted = await web.scriptedPlay(desktop, 'bA\rq', ['N', '0', '0', 'N', '20', '1', 'Zoë Ça', '']);
  const expected = await readFile(path.join(desktop, 'quarvel.dat'));

  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'N', '0', '0');
  await web.answerDialogue(page, 'N', '20', '1');
  await web.playWinningMission(page, 'Zoë Ça');
  await web.sameScreen(page, scripted.transcript, 'Press enter to continue....\n');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page), 0);
  assert.deepEqual(Buffer.from(await web.storedRecordFile(page)), expected);
  await page.close();
});

// What leaving the page would do: true when the page asks first.
async function leavingAsks(page) {
  return page.evaluate(() => {
    const leaving = new Event('beforeunload', {cancelable: true});
    window.dispatchEvent(leaving);
    return leaving.defaultPrevented;
  });
}

test('leaving the page asks first while a win is not yet recorded', async () => {
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'N', '20', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  assert.equal(await leavingAsks(page), false);
  await page.keyboard.type('bA\r');
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  assert.equal(await leavingAsks(page), true);
  await page.keyboard.press('q');
  await web.waitForPrompt(page, 'Please type in your name');
  await web.typeLine(page, 'Ann');
  await web.waitForTerminal(page, 'Press enter to continue');
  await page.keyboard.press('Enter');
  await web.waitForEnd(page);
  assert.equal(await leavingAsks(page), false);
  await page.close();
});
