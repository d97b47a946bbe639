// Two pages of the game at once, as two desktop games in one folder: both at the name prompt, both
// names typed, and both wins are in the stored file, as one game after the other would have left it.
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
