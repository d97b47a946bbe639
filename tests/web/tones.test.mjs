// The page's speaker: the landing's tones, their pitches and lengths as the scripted game sounds them,
// taken from what the page's audio graph was told and rendered again offline; and no AudioContext at all
// when the answer to sound was N.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtemp} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import * as web from './support.mjs';
import {browser, site} from './support.mjs';

web.serveAndBrowse();

// Pitches are exact. A tone never ends early (its pause never does), but the graph's clock moves in steps
// of one audio callback (about 10 ms, more on a busy machine), so the times the gain and the pitch were
// given lag by up to a step or two. Tone boundaries are held against the scripted game's from the first
// one, so that no slack adds up; a busy machine may end a tone late, which the benchmarks measure, so only
// a tone left far too long fails here.
const clockStepsMs = 40;
const lateLimitMs = 100;

// Every automation call on the page's audio parameters, in order: the page sets its pitch and fades its
// gain through these, at the graph's own times.
function recordAutomation() {
  window.automation = [];
  for (const method of ['setValueAtTime', 'linearRampToValueAtTime', 'exponentialRampToValueAtTime',
                        'setTargetAtTime', 'cancelScheduledValues']) {
    const original = AudioParam.prototype[method];
    AudioParam.prototype[method] = function(...args) {
      window.automation.push({param: this, method, args});
      return original.apply(this, args);
    };
  }
}

// The tones the automation describes: a pitch set at a time, on from the gain's rise until the next pitch
// or its fall. Then the same automation played on a square wave in an OfflineAudioContext: the pitch
// counted from the rendered wave's zero crossings, and its loudness, in each tone.
async function tonesOfTheGraph() {
  const audio = window.glimmerquakeProbe.audio;
  const calls = window.automation.map((call) => ({
    param: call.param === audio.gain.gain ? 'gain' : call.param === audio.oscillator.frequency ? 'frequency' : 'other',
    method: call.method, args: call.args}));
  const tones = [];
  let pitch = null;
  for (const call of calls) {
    const last = tones[tones.length - 1];
    const open = last !== undefined && last.end === null;
    if (call.param === 'frequency' && call.method === 'setValueAtTime') {
      pitch = call.args;
    } else if (call.param === 'gain' && call.method === 'linearRampToValueAtTime' && call.args[0] > 0) {
      const [hz, at] = pitch;
      if (open && last.hz === hz) continue;
      if (open) last.end = at;
      tones.push({hz, start: at, end: null});
    } else if (call.param === 'gain' && call.method === 'linearRampToValueAtTime' && call.args[0] === 0 && open) {
      last.end = call.args[1] - 0.0015;
    }
  }
  const rate = 44100;
  const origin = tones[0].start - 0.01;
  const span = tones[tones.length - 1].end - origin + 0.05;
  const offline = new OfflineAudioContext(1, Math.ceil(span * rate), rate);
  const oscillator = offline.createOscillator();
  oscillator.type = audio.oscillator.type;
  const gain = offline.createGain();
  gain.gain.value = 0;
  oscillator.connect(gain).connect(offline.destination);
  for (const call of calls) {
    const param = call.param === 'gain' ? gain.gain : call.param === 'frequency' ? oscillator.frequency : null;
    if (param === null) continue;
    const args = [...call.args];
    // The time is the last argument but for setTargetAtTime's; a value of the current gain stays as given.
    const timeAt = call.method === 'setTargetAtTime' ? 1 : call.method === 'cancelScheduledValues' ? 0 : 1;
    args[timeAt] = Math.max(0, args[timeAt] - origin);
    param[call.method](...args);
  }
  oscillator.start(0);
  const samples = (await offline.startRendering()).getChannelData(0);
  return tones.map((tone) => {
    // The middle of the tone, clear of its fades.
    const from = Math.ceil((tone.start - origin + 0.002) * rate);
    const to = Math.floor((tone.end - origin - 0.002) * rate);
    let crossings = 0;
    let energy = 0;
    for (let i = from; i < to; i++) {
      if ((samples[i] >= 0) !== (samples[i - 1] >= 0)) crossings++;
      energy += samples[i] * samples[i];
    }
    const seconds = (to - from) / rate;
    return {hz: tone.hz, startMs: 1000 * tone.start, endMs: 1000 * tone.end, countedHz: crossings / 2 / seconds,
            countedSeconds: seconds, loudness: Math.sqrt(energy / (to - from))};
  });
}

test('a landing sounds the scripted tones on the page oscillator', async () => {
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-'));
  const scripted = await web.scriptedPlay(folder, 'bA\rq', ['Y', '0', '0', 'Y', '20', '1', 'Ann', '']);
  assert.ok(scripted.tones.length > 0);

  const page = await web.newPage(browser);
  await page.evaluateOnNewDocument(recordAutomation);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(site.url);
  await web.answerDialogue(page, 'Y', '0', '0');
  await web.answerDialogue(page, 'Y', '20', '1');
  await web.playWinningMission(page, 'Ann');
  const played = await page.evaluate(() => ({
    tones: window.glimmerquakeProbe.tones,
    type: window.glimmerquakeProbe.audio.oscillator.type,
    state: window.glimmerquakeProbe.audio.context.state,
  }));
  const graph = await page.evaluate(tonesOfTheGraph);
  assert.equal(played.type, 'square');
  assert.deepEqual(graph.map((tone) => tone.hz), scripted.tones.map((tone) => tone.hz));
  assert.deepEqual(played.tones.map((tone) => tone.hz), scripted.tones.map((tone) => tone.hz));
  graph.forEach((tone, i) => {
    const want = scripted.tones[i];
    const fromFirst = tone.startMs - graph[0].startMs;
    const wantFromFirst = want.startMs - scripted.tones[0].startMs;
    assert.ok(fromFirst >= wantFromFirst - clockStepsMs && fromFirst <= wantFromFirst + lateLimitMs * (i + 1),
              `tone ${i} at ${tone.hz} Hz began ${fromFirst} ms after the first, not ${wantFromFirst} ms`);
    const endFromFirst = tone.endMs - graph[0].startMs;
    const wantEnd = want.endMs - scripted.tones[0].startMs;
    assert.ok(endFromFirst >= wantEnd - clockStepsMs,
              `tone ${i} at ${tone.hz} Hz ended at ${endFromFirst} ms, not ${wantEnd} ms`);
    const length = tone.endMs - tone.startMs;
    assert.ok(length <= want.endMs - want.startMs + lateLimitMs, `tone ${i} at ${tone.hz} Hz lasted ${length} ms`);
    // A zero crossing more or less in the counted span.
    assert.ok(Math.abs(tone.countedHz - tone.hz) <= 1 / tone.countedSeconds,
              `tone ${i} sounded at ${tone.countedHz} Hz, not ${tone.hz} Hz`);
    // A square wave at the speaker's gain of 1/8: Web Audio's square, cut at the highest frequency the
    // graph carries, peaks at the gain and has about 0.85 of it as its mean loudness.
    assert.ok(tone.loudness > 0.1 && tone.loudness <= 0.125,
              `tone ${i} at ${tone.hz} Hz had loudness ${tone.loudness}`);
  });
  assert.deepEqual(errors, []);
  await page.close();
});

test('without sound the page never makes an AudioContext', async () => {
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'N', '0', '0');
  await web.answerDialogue(page, 'N', '20', '1');
  await web.playWinningMission(page, 'Ann');
  assert.equal(await page.evaluate(() => window.glimmerquakeProbe.audio), undefined);
  assert.deepEqual(await page.evaluate(() => window.glimmerquakeProbe.tones), []);
  await page.close();
});

test('with sound the AudioContext is made at the first key after the answers, before any tone', async () => {
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'Y', '500', '1');
  await web.waitForGraphics(page);
  await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'));
  assert.equal(await page.evaluate(() => window.glimmerquakeProbe.audio), undefined);
  await page.keyboard.press('c');
  assert.equal(await page.evaluate(() => window.glimmerquakeProbe.audio.oscillator.type), 'square');
  assert.deepEqual(await page.evaluate(() => window.glimmerquakeProbe.tones), []);
  await page.close();
});
