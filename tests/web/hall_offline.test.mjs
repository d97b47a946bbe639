// The page served by a real glimmerquake-hall on loopback, then played offline from its service worker
// while the hall is away: a win made then is kept, and offered once the hall answers again. (The other
// kept wins are hall_kept.test.mjs's; the files run side by side.)
import {test} from 'node:test';
import assert from 'node:assert/strict';
import * as web from './support.mjs';
import {browser, flyWinningMission, getJson, hallAnswer, shown, startHall} from './hall_support.mjs';

test('a win made in the page kept offline while the hall is away is offered once it answers', async () => {
  let hall = await startHall('offline.sqlite');
  const page = await web.openPage(browser, hall.url + 'play/');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null &&
                                   localStorage.getItem('glimmerquake hall seen') !== null,
                             {timeout: 30000, polling: 50});
  await hall.stop();
  await page.reload();
  await flyWinningMission(page, 'Dee');
  assert.match(await hallAnswer(page, /kept/), /cannot be reached: this win is kept and offered when it answers/);
  assert.equal(await shown(page, '#send-win'), false, 'a win offered to a hall that is away');
  const replay = await page.evaluate(() => window.glimmerquakePage.recordedReplay());
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('glimmerquake wins for the hall'))),
                   [replay]);

  hall = await startHall('offline.sqlite', hall.port);
  await page.reload();
  await page.waitForSelector('#send-win', {visible: true, timeout: 30000});
  assert.match(await page.$eval('#hall-answer', (line) => line.textContent), /by Dee was not sent yet/);
  await page.click('#send-win');
  await page.click('#send-confirm');
  assert.equal(await hallAnswer(page, /^Sent/), 'Sent: place 1 in the hall of fame.');
  assert.equal((await getJson(hall.url + 'api/v1/entries')).body.entries[0].name, 'Dee');
  assert.deepEqual(page.errors, []);
  await page.close();
  await hall.stop();
});
