// The record file in the browser: a fresh file and a win, the table and the stored bytes the desktop game
// writes for the same answers; a reload and a second win, both kept; the download is those bytes. Files of
// 4 and 100 MB loaded and added to; loads that cannot be read or stored, or that the player declines.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtemp, readFile, readdir, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {createHash} from 'node:crypto';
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

// A record file of at least `bytes` bytes: the fresh file's seven records again and again, each a whole
// table, as a long history of wins leaves one.
async function largeRecordFile(bytes) {
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-large-'));
  await web.scriptedPlay(folder, 'q', ['N', '0', '0', 'N', '20', '1', '']);
  const fresh = await readFile(path.join(folder, 'quarvel.dat'));
  const file = Buffer.alloc(Math.ceil(bytes / fresh.length) * fresh.length);
  for (let at = 0; at < file.length; at += fresh.length) fresh.copy(file, at);
  await writeFile(path.join(folder, 'quarvel.dat'), file);
  const upload = path.join(await mkdtemp(path.join(tmpdir(), 'gq-web-load-')), 'quarvel.dat');
  await writeFile(upload, file);
  return {folder, upload, length: file.length};
}

// The stored file's length and SHA-256, reckoned in the page: a large file is never carried out whole.
async function storedDigest(page) {
  return page.evaluate(async () => {
    const bytes = await window.glimmerquakePage.records.readAll('quarvel.dat');
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return {length: bytes.length, sha256: Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('')};
  });
}

async function loadFile(page, file) {
  const input = await page.$('#upload');
  await input.uploadFile(file);
  await page.waitForFunction(() => /^(Loaded|.* kept\.$)/.test(document.getElementById('status').textContent),
                             {timeout: 120000});
  return page.$eval('#status', (status) => status.textContent);
}

for (const megabytes of [4, 100]) {
  test(`a record file of ${megabytes} MB loads, and a win is appended to it as the desktop appends it`, async () => {
    const large = await largeRecordFile(megabytes << 20);
    await web.scriptedPlay(large.folder, 'bA\rq', ['N', '20', '1', 'Eve', '']);
    const expected = await readFile(path.join(large.folder, 'quarvel.dat'));
    assert.equal(expected.length, large.length + web.recordBytes);

    const context = await browser.createBrowserContext();
    const page = await web.openPage(context, site.url);
    assert.equal(await loadFile(page, large.upload), `Loaded ${large.length} bytes.`);
    await web.answerDialogue(page, 'N', '20', '1');
    await web.playWinningMission(page, 'Eve');
    await page.keyboard.press('Enter');
    assert.equal(await web.waitForEnd(page), 0);
    assert.deepEqual(await storedDigest(page),
                     {length: expected.length, sha256: createHash('sha256').update(expected).digest('hex')});
    assert.deepEqual(page.errors, []);
    await context.close();
  });
}

// A page whose stored table holds a win, and that table's bytes.
async function pageWithTable(context) {
  const page = await web.openPage(context, site.url);
  await web.answerDialogue(page, 'N', '0', '0');
  await web.answerDialogue(page, 'N', '20', '1');
  await web.playWinningMission(page, 'Ann');
  await page.keyboard.press('Enter');
  await web.waitForEnd(page);
  return {page, table: await web.storedRecordFile(page)};
}

test('a load the browser cannot read or store, or one declined, says so and keeps the stored table', async () => {
  const large = await largeRecordFile(4 << 20);
  const cases = [
    // The file changes on the disk between its choosing and its reading.
    {name: 'unreadable', status: /could not be loaded \(NotReadableError: .*\): the stored record file is kept\./,
     onAsking: () => writeFile(large.upload, Buffer.alloc(10))},
    // The browser's storage has room for 1 MB more: the page sees it has too little.
    {name: 'too large', status: /is too large for the browser's storage here .*: the stored record file is kept\./,
     inPage: () => {
       StorageManager.prototype.estimate = async () => ({quota: 2 << 20, usage: 1 << 20});
     }},
    // No word of the room beforehand, and IndexedDB refuses the chunks.
    {name: 'refused', status: /could not be loaded \(QuotaExceededError: .*\): the stored record file is kept\./,
     inPage: () => {
       delete StorageManager.prototype.estimate;
       const put = IDBObjectStore.prototype.put;
       IDBObjectStore.prototype.put = function(value, key) {
         if (value instanceof Uint8Array && value.length > 100000) throw new DOMException('full', 'QuotaExceededError');
         return put.call(this, value, key);
       };
     }},
    {name: 'declined', status: /^The stored record file is kept\.$/, decline: true},
  ];
  for (const one of cases) {
    const context = await browser.createBrowserContext();
    const {page, table} = await pageWithTable(context);
    assert.equal(table.length, 8 * web.recordBytes);
    await writeFile(large.upload, await readFile(path.join(large.folder, 'quarvel.dat')));
    if (one.inPage) await page.evaluate(one.inPage);
    let asked = 0;
    page.on('dialog', async (dialog) => {
      asked++;
      if (one.onAsking) await one.onAsking();
      await (one.decline ? dialog.dismiss() : dialog.accept());
    });
    assert.match(await loadFile(page, large.upload), one.status, one.name);
    assert.equal(asked, 1, one.name);
    assert.deepEqual(await web.storedRecordFile(page), table, one.name);
    assert.deepEqual(page.errors, [], one.name);
    await context.close();
  }
});

test('a table the page stored whole before it kept chunks is read and added to', async () => {
  const desktop = await mkdtemp(path.join(tmpdir(), 'gq-web-desktop-'));
  await web.scriptedPlay(desktop, 'bA\rq', ['N', '0', '0', 'N', '20', '1', 'Ann', '']);
  const stored = await readFile(path.join(desktop, 'quarvel.dat'));
  await web.scriptedPlay(desktop, 'bA\rq', ['N', '20', '1', 'Bea', '']);
  const expected = await readFile(path.join(desktop, 'quarvel.dat'));

  const context = await browser.createBrowserContext();
  const page = await web.newPage(context);
  // The store as the page kept it before: version 1, each file's bytes whole under its name.
  await page.goto(site.url + 'xterm.css');
  await page.evaluate((bytes) => new Promise((resolve, reject) => {
    const opening = indexedDB.open('glimmerquake', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore('files').put(new Uint8Array(bytes), 'quarvel.dat');
    opening.onsuccess = () => { opening.result.close(); resolve(); };
    opening.onerror = () => reject(opening.error);
  }), Array.from(stored));
  await page.goto(site.url);
  await web.answerDialogue(page, 'N', '20', '1');
  await web.playWinningMission(page, 'Bea');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page), 0);
  assert.deepEqual(Buffer.from(await web.storedRecordFile(page)), expected);
  await context.close();
});
