// The page's speaker: the landing's tones, their pitches and lengths as the scripted game sounds them,
// on the page's square-wave oscillator; and no AudioContext at all when the answer to sound was N.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtemp} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import * as web from './support.mjs';

let browser;
let site;
before(async () => {
  site = await web.startServer();
  browser = await web.launchBrowser();
});
after(async () => {
  await browser.close();
  site.server.close();
});

// Pitches are exact. A tone never ends early (its pause never does), to the browser clock's grain; a busy
// machine may end it late, which the benchmarks measure, so only a tone left far too long fails here.
const earlyGrainMs = 1;
const lateLimitMs = 100;

test('a landing sounds the scripted tones on the page oscillator', async () => {
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-'));
  const scripted = await web.scriptedPlay(folder, 'bA\rq', ['Y', '0', '0', 'Y', '20', '1', 'Ann', '']);
  assert.ok(scripted.tones.length > 0);

  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'Y', '0', '0');
  await web.answerDialogue(page, 'Y', '20', '1');
  await web.playWinningMission(page, 'Ann');
  const played = await page.evaluate(() => ({
    tones: window.glimmerquakePage.tones,
    type: window.glimmerquakePage.audio.oscillator.type,
    pitch: window.glimmerquakePage.audio.oscillator.frequency.value,
    state: window.glimmerquakePage.audio.context.state,
  }));
  assert.equal(played.type, 'square');
  assert.equal(played.pitch, scripted.tones[scripted.tones.length - 1].hz);
  assert.deepEqual(played.tones.map((tone) => tone.hz), scripted.tones.map((tone) => tone.hz));
  played.tones.forEach((tone, i) => {
    const want = scripted.tones[i].endMs - scripted.tones[i].startMs;
    const got = tone.off - tone.on;
    assert.ok(got >= want - earlyGrainMs && got <= want + lateLimitMs,
              `tone ${i} at ${tone.hz} Hz lasted ${got} ms, not ${want} ms`);
  });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('without sound the page never makes an AudioContext', async () => {
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'N', '0', '0');
  await web.answerDialogue(page, 'N', '20', '1');
  await web.playWinningMission(page, 'Ann');
  assert.equal(await page.evaluate(() => window.glimmerquakePage.audio), undefined);
  assert.deepEqual(await page.evaluate(() => window.glimmerquakePage.tones), []);
  await page.close();
});

test('with sound the AudioContext is made at the first key after the answers, before any tone', async () => {
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'Y', '500', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  assert.equal(await page.evaluate(() => window.glimmerquakePage.audio), undefined);
  await page.keyboard.press('c');
  assert.equal(await page.evaluate(() => window.glimmerquakePage.audio.oscillator.type), 'square');
  assert.deepEqual(await page.evaluate(() => window.glimmerquakePage.tones), []);
  await page.close();
});
