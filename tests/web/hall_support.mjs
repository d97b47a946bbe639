// The page served by a real glimmerquake-hall on loopback, for hall_watched, hall_kept and hall_offline.test.mjs:
// a browser and a scratch folder for the file's tests, halls started on free ports and stopped at the end
// whatever the outcome, and a landing flown in the page as a player's hand flies it.
import {after, before} from 'node:test';
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {mkdtemp, rm} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import * as web from './support.mjs';

export let browser;
export let folder;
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
export async function startHall(database, port = 0, options = []) {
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

export async function getJson(url) {
  const answer = await fetch(url, {signal: AbortSignal.timeout(30000)});
  return {status: answer.status, body: await answer.json()};
}

export const speed = 200;
// The tick whose pause the thrust key 9 comes in, counted from the flight's first: with full thrust from
// then on, the craft at level 1 lands with fuel enough to take off (a tick either side does too).
const thrustTick = 41;

// The set-up answered, then b and, in the middle of the chosen tick's pause, 9 through the page's key
// path, as a player's hand gives them; the landing's Enter, q, the name and the last Enter follow.
export async function flyWinningMission(page, name) {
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
  // q once the title menu is back on the canvas: the menu pauses nowhere, so it is there when no pause
  // has ended for 2.5 s (the landing tune's longest tone is 1.5 s). Typed at once, q would be taken by
  // the menu's first look for a key, before the page had the time to show it, and a watched replay of
  // the run would end on whichever of the take-off's and the menu's pictures the page got to show.
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => {
    const ends = window.glimmerquakeProbe.pauseEnds;
    return ends.length > 0 && performance.now() - ends[ends.length - 1] > 2500;
  }, {timeout: 60000, polling: 100});
  await page.keyboard.press('q');
  await web.waitForPrompt(page, 'Please type in your name', 30000);
  await web.typeLine(page, name);
  await web.waitForTerminal(page, 'Press enter to continue');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page, 30000), 0);
}

export function shown(page, selector) {
  return page.$eval(selector, (element) => element.offsetParent !== null);
}

export async function hallAnswer(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('hall-answer').textContent),
                             {timeout: 60000, polling: 50}, pattern.source);
  return page.$eval('#hall-answer', (line) => line.textContent);
}
