// The page served by a real glimmerquake-hall on loopback: a win sent while the hall is away is kept and
// offered again on the next visit, and one already there is said to be; a refusal says the hall's reason,
// and a win past the rate limit is kept; on a plain static host there is no button at all. A win made
// while the page plays offline is hall_offline.test.mjs's.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import * as web from './support.mjs';
import {browser, flyWinningMission, getJson, hallAnswer, shown, startHall} from './hall_support.mjs';

test('a win sent while the hall is away is kept and offered again on the next visit', async () => {
  let hall = await startHall('kept.sqlite');
  const page = await web.openPage(browser, hall.url + 'play/');
  await flyWinningMission(page, 'Bea');
  await page.waitForSelector('#send-win', {visible: true, timeout: 10000});
  await hall.stop();
  await page.click('#send-win');
  await page.click('#send-confirm');
  assert.match(await hallAnswer(page, /kept/), /cannot be reached: the win is kept/);
  const replay = await page.evaluate(() => window.glimmerquakePage.recordedReplay());
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('glimmerquake wins for the hall'))),
                   [replay]);

  // The same origin again, the hall back: the kept win is offered, and sent on the player's word.
  hall = await startHall('kept.sqlite', hall.port);
  await page.reload();
  await web.waitForPrompt(page, 'Do you require sound?');
  await page.waitForSelector('#send-win', {visible: true, timeout: 30000});
  assert.match(await page.$eval('#hall-answer', (line) => line.textContent),
               /^A win of \d{4}-\d\d-\d\d \d\d:\d\d:\d\d by Bea was not sent yet\.$/);
  await page.click('#send-win');
  assert.match(await page.$eval('#send-note', (line) => line.textContent), /\(Bea\)/);
  await page.click('#send-confirm');
  assert.equal(await hallAnswer(page, /^Sent/), 'Sent: place 1 in the hall of fame.');
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('glimmerquake wins for the hall'))), []);
  const {body: table} = await getJson(hall.url + 'api/v1/entries');
  assert.deepEqual(table.entries.map((entry) => entry.name), ['Bea']);

  // Once sent it is never offered again.
  await page.reload();
  await web.waitForPrompt(page, 'Do you require sound?');
  await web.sleep(1000);
  assert.equal(await shown(page, '#send-win'), false);

  // The same run kept again (as another tab that sent it too would leave it) is already there: said, and
  // no longer kept.
  await page.evaluate((kept) => localStorage.setItem('glimmerquake wins for the hall', JSON.stringify([kept])), replay);
  await page.reload();
  await page.waitForSelector('#send-win', {visible: true, timeout: 30000});
  await page.click('#send-win');
  await page.click('#send-confirm');
  assert.equal(await hallAnswer(page, /already/), 'This run is already in the hall of fame.');
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('glimmerquake wins for the hall'))), []);
  assert.equal((await getJson(hall.url + 'api/v1/entries')).body.total, 1);
  assert.deepEqual(page.errors, []);
  await page.close();
  await hall.stop();
});

test('a refused win is said with the hall\'s reason and dropped; one past the rate limit is kept', async () => {
  // One submission an hour per token: the first win, landed by the hidden key, is refused for it; the next
  // is over the limit.
  const hall = await startHall('refusals.sqlite', 0, ['--rate-per-token', '1']);
  const page = await web.openPage(browser, hall.url + 'play/');
  const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('glimmerquake wins for the hall') || '[]'));
  const sendThisWin = async (name) => {
    await web.answerDialogue(page, 'N', '20', '1');
    await web.playWinningMission(page, name);
    await page.keyboard.press('Enter');
    assert.equal(await web.waitForEnd(page, 30000), 0);
    await page.waitForSelector('#send-win', {visible: true, timeout: 10000});
    await page.click('#send-win');
    await page.click('#send-confirm');
  };
  await sendThisWin('Eve');
  assert.match(await hallAnswer(page, /refused/), /^The hall refused this win: .*hidden.*\.$/);
  assert.equal(await shown(page, '#send-win'), false);
  assert.deepEqual(await stored(), []);

  await page.reload();
  await sendThisWin('Fay');
  assert.match(await hallAnswer(page, /no more/),
               /^The hall takes no more wins from here for now: it is kept, to send again in (59|60) minute\(s\)\.$/);
  const replay = await page.evaluate(() => window.glimmerquakePage.recordedReplay());
  assert.deepEqual(await stored(), [replay]);
  assert.equal((await getJson(hall.url + 'api/v1/entries')).body.total, 0);
  assert.deepEqual(page.errors, []);
  await page.close();
  await hall.stop();
});

test('on a plain static host a win offers no sending and keeps nothing', async () => {
  const plain = await web.startServer();
  const page = await web.openPage(browser, plain.url);
  await web.answerDialogue(page, 'N', '20', '1');
  await web.playWinningMission(page, 'Cyd');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page), 0);
  // The page's own table and its replay are offered as ever.
  await page.waitForSelector('#download-replay', {visible: true, timeout: 10000});
  await web.sleep(1000);
  assert.equal(await shown(page, '#send-win'), false);
  assert.equal(await page.$eval('#hall-answer', (line) => line.textContent), '');
  assert.equal(await page.evaluate(() => localStorage.getItem('glimmerquake wins for the hall')), null);
  assert.deepEqual(page.errors, []);
  await page.close();
  plain.server.close();
});
