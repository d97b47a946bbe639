// The page served by a real glimmerquake-hall on loopback: a landing flown with thrust in the page is sent
// with the button (after the note on what goes with it), listed on the hall's table and watched through the
// table's link with the canvas the scripted back end draws for that replay; a win sent while the hall is
// away, or made while the page plays offline without its hall, is kept and offered again on the next
// visit, and one already there is said to be; a refusal says the hall's reason, and a win past the rate
// limit is kept; on a plain static host there is no button at all.
import {test, after, before} from 'node:test';
import assert from 'node:assert/strict';
import {execFile, spawn} from 'node:child_process';
import {mkdtemp, rm, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {promisify} from 'node:util';
import * as web from './support.mjs';

const run = promisify(execFile);
let browser;
let folder;
// Every hall a test started, stopped at the end whatever the test's outcome.
const halls = new Set();
before(async () => {
  browser = await web.launchBrowser();
  folder = await mkdtemp(path.join(tmpdir(), 'gq-web-hall-'));
});
after(async () => {
  for (const hall of halls) await hall.stop();
  await browser.close();
  await rm(folder, {recursive: true, force: true});
});

// A hall on its own SQLite file in the test's folder, serving the built page; `port` 0 takes a free one.
async function startHall(database, port = 0, options = []) {
  const hall = spawn(process.env.GQ_HALL,
                     ['--listen', `127.0.0.1:${port}`, '--metrics-listen', '127.0.0.1:0', '--database',
                      'sqlite:' + path.join(folder, database), '--site', web.siteDir, ...options],
                     {stdio: ['ignore', 'pipe', 'pipe']});
  let errors = '';
  hall.stderr.on('data', (data) => { errors += data; });
  const first = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the hall did not start: ' + errors)), 30000);
    hall.stdout.on('data', function firstLine(data) {
      text += data;
      if (text.includes('\n')) {
        clearTimeout(timer);
        hall.stdout.off('data', firstLine);
        hall.stdout.resume();
        resolve(text);
      }
    });
    hall.on('exit', (code) => reject(new Error(`the hall ended with ${code}: ${errors}`)));
  });
  const found = /table on http:\/\/127\.0\.0\.1:(\d+)\//.exec(first);
  assert.ok(found, first);
  const url = `http://127.0.0.1:${found[1]}/`;
  const running = {
    url, port: Number(found[1]),
    async stop() {
      halls.delete(running);
      if (hall.exitCode !== null || hall.signalCode !== null) return;
      const ended = new Promise((resolve) => hall.once('exit', resolve));
      hall.kill('SIGTERM');
      const timer = setTimeout(() => hall.kill('SIGKILL'), 30000);
      await ended;
      clearTimeout(timer);
    },
  };
  halls.add(running);
  return running;
}

async function getJson(url) {
  const answer = await fetch(url, {signal: AbortSignal.timeout(30000)});
  return {status: answer.status, body: await answer.json()};
}

const speed = 200;
// The tick whose pause the thrust key 9 comes in, counted from the flight's first: with full thrust from
// then on, the craft at level 1 lands with fuel enough to take off (a tick either side does too).
const thrustTick = 41;

// The set-up answered, then b and, in the middle of the chosen tick's pause, 9 through the page's key
// path, as a player's hand gives them; the landing's Enter, q, the name and the last Enter follow.
async function flyWinningMission(page, name) {
  await web.answerDialogue(page, 'N', String(speed), '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  await page.evaluate((tick, tickMs) => {
    const probe = window.glimmerquakeProbe;
    // The title menu pauses nowhere: the flight's opening pause, then one a tick.
    const thrustAfter = probe.pauseEnds.length + tick;
    const pauseEnded = probe.pauseEnded;
    probe.pauseEnded = function () {
      pauseEnded.call(probe);
      if (probe.pauseEnds.length === thrustAfter) {
        setTimeout(() => window.dispatchEvent(new KeyboardEvent('keydown', {key: '9', code: 'Digit9'})), tickMs / 2);
      }
    };
  }, thrustTick, speed);
  await page.keyboard.press('b');
  await page.waitForFunction(() => /\nflight /.test(window.glimmerquakePage.recordedReplay() || ''),
                             {timeout: 120000, polling: 50});
  const flight = await page.evaluate(() => /\nflight [^\n]*/.exec(window.glimmerquakePage.recordedReplay())[0]);
  assert.match(flight, /landed fuel \d+ take-off/);
  assert.doesNotMatch(await page.evaluate(() => window.glimmerquakePage.recordedReplay()), /code 65 /,
                      'the hidden landing key was pressed');
  await page.keyboard.type('\rq');
  await web.waitForPrompt(page, 'Please type in your name', 30000);
  await web.typeLine(page, name);
  await web.waitForTerminal(page, 'Press enter to continue');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page, 30000), 0);
}

function shown(page, selector) {
  return page.$eval(selector, (element) => element.offsetParent !== null);
}

async function hallAnswer(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('hall-answer').textContent),
                             {timeout: 60000, polling: 50}, pattern.source);
  return page.$eval('#hall-answer', (line) => line.textContent);
}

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
  // time to show it before the graphics closed, that menu erased by the q (the run typed q at once).
  const differences = [await web.canvasDifference(watch, path.join(played, 'last-shown.png')),
                       await web.canvasDifference(watch, path.join(played, 'final.png'))];
  assert.ok(differences.includes(0), `the canvas is neither of the run's last two screens: ${differences}`);
  assert.equal(await shown(watch, '#send-win'), false, 'a watched run is offered to the hall');

  assert.deepEqual([...page.errors, ...watch.errors], []);
  await page.close();
  await watch.close();
  await hall.stop();
});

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
