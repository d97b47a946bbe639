// Replays in the page: a run played in the page is saved with "Download this run's replay" and the
// desktop game checks it out; the desktop's replay chosen with "Watch a replay", or named by ?replay=URL
// on the page's own server, plays with the transcript the desktop's replay player gives and as recorded.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {cp, mkdtemp, readFile, readdir} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {promisify} from 'node:util';
import * as web from './support.mjs';
import {browser, site} from './support.mjs';

web.serveAndBrowse();

const run = promisify(execFile);
// Recorded by the desktop game: a landing at speed 100, typed name and all.
const desktopReplay = path.join(web.docsDir, 'landing.replay');

async function downloadedReplay(page, folder) {
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
  await page.click('#download-replay');
  for (let i = 0; i < 200; i++) {
    const names = (await readdir(folder)).filter((name) => name.endsWith('.replay'));
    if (names.length === 1) return path.join(folder, names[0]);
    await web.sleep(50);
  }
  throw new Error('no replay was downloaded');
}

test('a run played in the page is downloaded as a replay that the desktop game checks out', async () => {
  const page = await web.openPage(browser, site.url);
  assert.equal(await page.$eval('#watch-replay', (label) => label.offsetParent !== null && label.textContent),
               'Watch a replay');
  assert.equal(await page.$eval('#download-replay', (button) => button.offsetParent), null);
  await web.answerDialogue(page, 'N', '20', '1');
  await web.playWinningMission(page, 'Ann');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page), 0);
  assert.equal(await page.$eval('#download-replay', (button) => button.offsetParent !== null && button.textContent),
               'Download this run\'s replay');

  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-replay-'));
  const file = await downloadedReplay(page, folder);
  const text = await readFile(file, 'utf8');
  assert.match(text, /^glimmerquake replay 1\n/);
  assert.match(text, /\nline "Ann"\n/);
  assert.match(text, /\nend code 0 mission succeeded tests \d+ reads \d+\n$/);
  const checked = await run(process.env.GQ_GLIMMERQUAKE, ['--replay', file, '--check'], {cwd: folder});
  assert.match(checked.stdout, /landed/);

  // Play again starts a run of its own: its replay is offered only once it is over.
  await page.click('#again');
  await web.waitForPrompt(page, 'Do you require sound?');
  assert.equal(await page.$eval('#download-replay', (button) => button.offsetParent), null);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The transcript the desktop's own player gives the replay, headless.
async function desktopTranscript() {
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-replay-'));
  await run(process.env.GQ_PICTURES, ['play-replay', desktopReplay, folder]);
  return readFile(path.join(folder, 'transcript'), 'utf8');
}

async function playedAsRecorded(page, transcript) {
  assert.equal(await web.waitForEnd(page, 60000), 0);
  const played = await page.evaluate(() => ({transcript: window.glimmerquakeProbe.transcript,
                                              verdict: window.glimmerquakePage.replayVerdict}));
  assert.deepEqual(played.verdict, {asRecorded: true, difference: ''});
  assert.equal(played.transcript, transcript);
  assert.equal(await page.$eval('#download-replay', (button) => button.offsetParent), null, 'a watched run is no run of its own');
}

test('a desktop replay chosen with Watch a replay, and one named by ?replay=, play as recorded', async () => {
  const transcript = await desktopTranscript();
  const page = await web.openPage(browser, site.url);
  await web.waitForPrompt(page, 'Do you require sound?');
  const recordsBefore = await web.storedRecordFile(page);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#watch-replay')]);
  await Promise.all([page.waitForNavigation(), chooser.accept([desktopReplay])]);
  await playedAsRecorded(page, transcript);
  assert.deepEqual(await web.storedRecordFile(page), recordsBefore, 'a watched replay wrote into the record file');

  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-site-'));
  await cp(web.siteDir, folder, {recursive: true});
  await cp(desktopReplay, path.join(folder, 'landing.replay'));
  const served = await web.startServer(folder);
  const named = await web.openPage(browser, served.url + '?replay=landing.replay');
  await playedAsRecorded(named, transcript);
  // Another origin's replay is never fetched: the page plays the player's own run.
  const foreign = await web.openPage(browser, served.url + '?replay=' + encodeURIComponent(site.url + 'x.replay'));
  await web.waitForPrompt(foreign, 'Do you require sound?');
  assert.match(await foreign.$eval('#status', (line) => line.textContent), /only from this page's own server/);
  assert.deepEqual([...page.errors, ...named.errors, ...foreign.errors], []);
  served.server.close();
  for (const each of [page, named, foreign]) await each.close();
});

test('a replay named by ?replay= is played however late the page\'s last scripts come', async () => {
  const transcript = await desktopTranscript();
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-site-'));
  await cp(web.siteDir, folder, {recursive: true});
  await cp(desktopReplay, path.join(folder, 'landing.replay'));
  const served = await web.startServer(folder);
  // A busy server: the script that hands the named replay to the game comes a second and a half after the
  // rest, long after the record store has opened.
  const page = await web.newPage(browser);
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (new URL(request.url()).pathname.endsWith('/replays.js')) setTimeout(() => request.continue(), 1500);
    else request.continue();
  });
  await page.goto(served.url + '?replay=landing.replay');
  await playedAsRecorded(page, transcript);
  assert.deepEqual(page.errors, []);
  served.server.close();
  await page.close();
});
