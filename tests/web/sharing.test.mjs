// Two pages of the game at once, as two desktop games in one folder: both at the name prompt, both
// names typed, and both wins are in the stored file, as one game after the other would have left it;
// also where the page is no secure context and so has no locks, and one page's win comes between the
// other's reading of the table and its append.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtemp, readFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import * as web from './support.mjs';
import {browser, site} from './support.mjs';

web.serveAndBrowse();

// The desktop's file after the fresh file and the two wins in the given order.
async function desktopFile(names) {
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-desktop-'));
  await web.scriptedPlay(folder, 'q', ['N', '0', '0', 'N', '20', '1', '']);
  for (const name of names) await web.scriptedPlay(folder, 'bA\rq', ['N', '20', '1', name, '']);
  return readFile(path.join(folder, 'quarvel.dat'));
}

test('two pages at the name prompt both keep their wins', async () => {
  const annFirst = await desktopFile(['Ann', 'Bea']);
  const beaFirst = await desktopFile(['Bea', 'Ann']);

  const first = await web.openPage(browser, site.url);
  await web.answerDialogue(first, 'N', '0', '0');
  await web.answerDialogue(first, 'N', '20', '1');
  const second = await web.openPage(browser, site.url);
  await web.answerDialogue(second, 'N', '20', '1');
  await first.bringToFront();
  await web.waitForGraphics(first);
  await first.keyboard.type('bA\rq');
  await second.bringToFront();
  await web.waitForGraphics(second);
  await second.keyboard.type('bA\rq');
  await web.waitForPrompt(first, 'Please type in your name');
  await web.waitForPrompt(second, 'Please type in your name');

  await first.keyboard.type('Ann');
  await second.keyboard.type('Bea');
  await Promise.all([first.keyboard.press('Enter'), second.keyboard.press('Enter')]);
  await web.waitForTerminal(first, 'Press enter to continue');
  await web.waitForTerminal(second, 'Press enter to continue');

  const stored = Buffer.from(await web.storedRecordFile(first));
  assert.equal(stored.length, 9 * web.recordBytes);
  assert.ok(stored.equals(annFirst) || stored.equals(beaFirst), 'the stored file holds both wins, one after the other');
  // The page that wrote last lists both names; the other lists the table as it found it, with its own.
  const listings = [(await web.terminalLines(first)).join('\n'), (await web.terminalLines(second)).join('\n')];
  assert.match(listings[0], /Ann/);
  assert.match(listings[1], /Bea/);
  assert.ok(listings.some((listed) => /Ann/.test(listed) && /Bea/.test(listed)), listings.join('\n----\n'));
  assert.deepEqual([...first.errors, ...second.errors], []);
});

// Both pages at the name prompt, each after the answers N, 20, 1; the first after a fresh file.
async function bothAtNamePrompt(first, second) {
  await web.answerDialogue(first, 'N', '0', '0');
  await web.answerDialogue(first, 'N', '20', '1');
  await web.answerDialogue(second, 'N', '20', '1');
  for (const page of [first, second]) {
    await page.bringToFront();
    await web.waitForGraphics(page);
    await page.keyboard.type('bA\rq');
    await web.waitForPrompt(page, 'Please type in your name');
  }
}

test('without the browser\'s locks, a win that comes between another page\'s read and its append keeps both', async () => {
  const annFirst = await desktopFile(['Ann', 'Bea']);
  // A plain name for this machine: the page served there is no secure context.
  const unlocked = await web.launchBrowser(['--host-resolver-rules=MAP glimmerquake.test 127.0.0.1']);
  const url = `http://glimmerquake.test:${site.server.address().port}/`;
  try {
    const first = await web.openPage(unlocked, url);
    const second = await web.openPage(unlocked, url);
    assert.deepEqual(await second.evaluate(() => [window.isSecureContext, 'locks' in navigator]), [false, false]);
    await bothAtNamePrompt(first, second);
    // The second page's appends that must find the file as it read it wait until another page wrote.
    await second.evaluate(() => {
      const records = window.glimmerquakePage.records;
      const append = records.append.bind(records);
      window.appendAnswers = [];
      records.append = async (path, bytes, expect) => {
        if (expect !== null && window.appendAnswers.length === 0) {
          while ((await records.length(path)).length === expect.length) await new Promise((r) => setTimeout(r, 10));
        }
        const appended = await append(path, bytes, expect);
        window.appendAnswers.push(appended);
        return appended;
      };
    });
    await second.keyboard.type('Bea');
    await second.keyboard.press('Enter');
    await first.keyboard.type('Ann');
    await first.keyboard.press('Enter');
    await web.waitForTerminal(first, 'Press enter to continue');
    await web.waitForTerminal(second, 'Press enter to continue');

    assert.deepEqual(await second.evaluate(() => window.appendAnswers), [false, true]);
    assert.deepEqual(Buffer.from(await web.storedRecordFile(first)), annFirst);
    assert.match((await web.terminalLines(second)).join('\n'), /Ann[^]*Bea|Bea[^]*Ann/);
    assert.deepEqual([...first.errors, ...second.errors], []);
  } finally {
    await unlocked.close();
  }
});
