// The committed replay with sound on (tests/data/landing-tune.replay) handed to the page plays the same
// game as on the scripted back end: the same console transcript, the same last title menu on the canvas,
// the same tones on the page's speaker, the run as recorded, and no record file written.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {mkdtemp, readFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {promisify} from 'node:util';
import * as web from './support.mjs';
import {browser, site} from './support.mjs';

web.serveAndBrowse();

const replayFile = path.join(process.env.GQ_TEST_DATA, 'landing-tune.replay');
// As the page's tone test holds them: never early beyond the clock's grain, and not far too long.
const earlyGrainMs = 1;
const lateLimitMs = 100;

// The scripted back end's run of the replay: its transcript, its tones and the last screen it showed.
async function scriptedReplay() {
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-replay-'));
  await promisify(execFile)(process.env.GQ_PICTURES, ['play-replay', replayFile, folder]);
  const tones = (await readFile(path.join(folder, 'tones'), 'utf8')).trim().split('\n').map((line) => {
    const [hz, start, end] = line.split(' ').map(Number);
    return {hz, ms: end - start};
  });
  return {transcript: await readFile(path.join(folder, 'transcript'), 'utf8'), tones,
          lastShown: path.join(folder, 'last-shown.png')};
}

test('a replay handed to the page plays as on the scripted back end', async () => {
  const scripted = await scriptedReplay();
  assert.ok(scripted.tones.length > 0);
  const page = await web.newPage(browser);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.evaluateOnNewDocument((text) => { window.glimmerquakeReplay = text; }, await readFile(replayFile, 'utf8'));
  await page.goto(site.url);

  // The last title menu, once the landing's tune is over: the take-off first, then some 15 s before q.
  // Asked from here, not by a wait inside the page (see web.waitForEnd).
  const toneCount = () => page.evaluate(() => window.glimmerquakeProbe?.tones?.length ?? 0);
  for (const start = Date.now(); (await toneCount()) < scripted.tones.length;) {
    assert.ok(Date.now() - start < 120000, 'the landing tune never ended on the page');
    await web.sleep(100);
  }
  assert.equal(await web.canvasBecomes(page, scripted.lastShown, 60000), 0, 'the last title menu on the canvas');
  assert.equal(await web.waitForEnd(page, 40000), 0);

  const played = await page.evaluate(() => ({
    transcript: window.glimmerquakeProbe.transcript,
    tones: window.glimmerquakeProbe.tones,
    verdict: window.glimmerquakePage.replayVerdict,
  }));
  assert.deepEqual(played.verdict, {asRecorded: true, difference: ''});
  assert.equal(played.transcript, scripted.transcript);
  assert.deepEqual(played.tones.map((tone) => tone.hz), scripted.tones.map((tone) => tone.hz));
  played.tones.forEach((tone, i) => {
    const want = scripted.tones[i].ms;
    const got = tone.off - tone.on;
    assert.ok(got >= want - earlyGrainMs && got <= want + lateLimitMs,
              `tone ${i} at ${tone.hz} Hz lasted ${got} ms, not ${want} ms`);
  });
  assert.equal(await web.storedRecordFile(page), null, 'a replay wrote a record file');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a malformed replay handed to the page ends the run with 65 and its line number', async () => {
  const page = await web.newPage(browser);
  await page.evaluateOnNewDocument(() => { window.glimmerquakeReplay = 'glimmerquake replay 1\nversion "1.1"\nkey oops\n'; });
  await page.goto(site.url);
  assert.equal(await web.waitForEnd(page, 10000), 65);
  assert.match(await page.evaluate(() => window.glimmerquakeProbe.transcript), /the replay's line 3: /);
  await page.close();
});
