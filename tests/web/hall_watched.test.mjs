// The page served by a real glimmerquake-hall on loopback: a landing flown with thrust in the page is sent
// with the button (after the note on what goes with it), listed on the hall's table and watched through the
// table's link with the canvas the scripted back end draws for that replay.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {writeFile} from 'node:fs/promises';
import path from 'node:path';
import {promisify} from 'node:util';
import * as web from './support.mjs';
import {browser, folder, flyWinningMission, getJson, hallAnswer, shown, speed, startHall} from './hall_support.mjs';

const run = promisify(execFile);

test('a landing flown in the page is sent, listed on the table and watched through its link', async () => {
  const hall = await startHall('sent.sqlite');
  const page = await web.openPage(browser, hall.url + 'play/');
  await flyWinningMission(page, 'Ann <b>');
  await page.waitForSelector('#send-win', {visible: true, timeout: 10000});
  assert.equal(await page.$eval('#send-win', (button) => button.textContent), 'Send this win to the hall of fame');

  // The first press only says what goes with the win.
  await page.click('#send-win');
  const note = await page.$eval('#send-note', (line) => line.offsetParent !== null && line.textContent);
  assert.match(note, /name typed for the table \(Ann <b>\)/);
  assert.match(note, /date and time \(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\)/);
  assert.equal((await getJson(hall.url + 'api/v1/entries')).body.total, 0, 'sent before the second press');
  await page.click('#send-confirm');
  assert.equal(await hallAnswer(page, /^Sent/), 'Sent: place 1 in the hall of fame.');
  assert.equal(await shown(page, '#send-win'), false, 'a sent win is offered again');

  const token = await page.evaluate(() => localStorage.getItem('glimmerquake hall token'));
  assert.match(token, /^[A-Za-z0-9_-]{22,}$/);
  assert.ok(!(await page.evaluate(() => document.body.innerText)).includes(token), 'the token is shown');

  const {body: table} = await getJson(hall.url + 'api/v1/entries');
  assert.equal(table.total, 1);
  const entry = table.entries[0];
  assert.equal(entry.name, 'Ann <b>');
  assert.equal(entry.level, 1);
  assert.equal(entry.speed, speed);
  const replay = await page.evaluate(() => window.glimmerquakePage.recordedReplay());
  const served = await fetch(hall.url + `api/v1/entries/${entry.id}/replay`);
  assert.equal(await served.text(), replay, 'the hall keeps another replay than the run\'s');

  // The table's own page lists it, with the link that watches it.
  const html = await (await fetch(hall.url)).text();
  assert.ok(html.includes('Ann &lt;b&gt;'), html);
  const link = `/play/?replay=/api/v1/entries/${entry.id}/replay`;
  assert.ok(html.includes(`href="${link}"`), html);

  // The scripted back end plays the same replay headless (the desktop's replay player) to its last screen.
  const replayFile = path.join(folder, 'sent.replay');
  await writeFile(replayFile, replay);
  const played = path.join(folder, 'played');
  await run(process.env.GQ_PICTURES, ['play-replay', replayFile, played]);
  const watch = await web.openPage(browser, new URL(link, hall.url).href);
  assert.equal(await web.waitForEnd(watch, 120000), 0);
  assert.deepEqual(await watch.evaluate(() => window.glimmerquakePage.replayVerdict), {asRecorded: true, difference: ''});
  // The last screen shown: the title menu waiting for the q that ends the run, or, where the page had the
  // time to show it before the graphics closed, that menu erased by the q.
  const differences = [await web.canvasDifference(watch, path.join(played, 'last-shown.png')),
                       await web.canvasDifference(watch, path.join(played, 'final.png'))];
  assert.ok(differences.includes(0), `the canvas is neither of the run's last two screens: ${differences}`);
  assert.equal(await shown(watch, '#send-win'), false, 'a watched run is offered to the hall');

  assert.deepEqual([...page.errors, ...watch.errors], []);
  await page.close();
  await watch.close();
  await hall.stop();
});
