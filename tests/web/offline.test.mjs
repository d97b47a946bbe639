// The page kept for offline play: after one visit its service worker holds the site, so that with the
// server gone and the browser offline a reload and a new tab ask the questions, fly and keep a win in the
// record file; a new build takes the place of the old cache; a hall's own paths beside the page are never
// kept; the browser finds the page installable, its manifest whole.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {appendFile, cp, mkdtemp, readFile} from 'node:fs/promises';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {promisify} from 'node:util';
import * as web from './support.mjs';
import {browser, site} from './support.mjs';

web.serveAndBrowse();

const offlineScript = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../tools/web-offline.sh');

// A copy of the built site that a test may build again.
async function siteCopy() {
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-site-'));
  await cp(web.siteDir, folder, {recursive: true});
  return folder;
}

function stop(server) {
  server.close();
  server.closeAllConnections();
}

// Waits until the page's service worker controls it: a worker whose precache failed (a file in its list
// that the server does not have) never does, silently, so the wait has a bound.
async function controlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 15000, polling: 50});
}

async function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

// The crash screen the scripted game draws for the hidden crash key: a flight, played to its end.
async function crashPicture() {
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-'));
  const png = path.join(folder, 'crash.png');
  await web.scriptedPlay(folder, 'bC', ['N', '500', '2', ''], {png, laterKeys: '\rq'});
  return png;
}

async function playsAFlight(page, crash) {
  await web.answerDialogue(page, 'N', '500', '2');
  await web.waitForGraphics(page);
  assert.equal(await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png')), 0);
  await page.keyboard.type('bC');
  assert.equal(await web.canvasBecomes(page, crash), 0);
}

test('after one visit the page plays with the server gone and the browser offline', async () => {
  const crash = await crashPicture();
  const desktop = await mkdtemp(path.join(tmpdir(), 'gq-web-desktop-'));
  await web.scriptedPlay(desktop, 'bA\rq', ['N', '20', '1', 'Ann', '']);
  const desktopFile = await readFile(path.join(desktop, 'quarvel.dat'));
  const served = await web.startServer(await siteCopy());
  const page = await web.openPage(browser, served.url);
  await controlled(page);
  await web.waitForPrompt(page, 'Do you require sound?');
  stop(served.server);
  await page.setOfflineMode(true);

  await page.reload();
  await playsAFlight(page, crash);

  const tab = await browser.newPage();
  tab.errors = [];
  tab.on('pageerror', (error) => tab.errors.push(error.message));
  await tab.setOfflineMode(true);
  await tab.goto(served.url);
  await web.answerDialogue(tab, 'N', '20', '1');
  await web.playWinningMission(tab, 'Ann');
  await tab.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(tab), 0);
  assert.deepEqual(Buffer.from(await web.storedRecordFile(tab)), desktopFile);
  assert.deepEqual(page.errors, []);
  assert.deepEqual(tab.errors, []);
  await tab.close();
  await page.close();
});

test('a new build replaces the cache, and the old one is deleted', async () => {
  const folder = await siteCopy();
  const served = await web.startServer(folder);
  const page = await web.openPage(browser, served.url);
  await controlled(page);
  const first = await cacheNames(page);
  assert.equal(first.length, 1);

  await appendFile(path.join(folder, 'index.html'), '<!-- the next build -->\n');
  await promisify(execFile)('bash', [offlineScript, folder]);
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await page.waitForFunction(async (old) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] !== old;
  }, {timeout: 15000, polling: 100}, first[0]);

  stop(served.server);
  await page.setOfflineMode(true);
  await page.reload();
  assert.match(await page.content(), /the next build/);
  await web.waitForPrompt(page, 'Do you require sound?');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A hall serves its live table at /, its API and its health beside the page at /play/.
test('on a hall, only the page under /play/ is kept: the table, the API, health and metrics never', async () => {
  const folder = await siteCopy();
  let answers = 0;
  const hall = createServer(async (request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname;
    if (name.startsWith('/play/')) {
      try {
        const file = name === '/play/' ? 'index.html' : path.normalize(name.slice('/play/'.length));
        const body = await readFile(path.join(folder, file));
        response.writeHead(200, {'Content-Type': web.types[path.extname(file)] || 'application/octet-stream'});
        response.end(body);
      } catch {
        response.writeHead(404);
        response.end();
      }
      return;
    }
    response.writeHead(200, {'Content-Type': 'text/plain'});
    response.end(`${name} ${++answers}`);
  });
  await new Promise((resolve) => hall.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${hall.address().port}`;
  const page = await web.openPage(browser, origin + '/play/?replay=/api/v1/entries/1/replay');
  await controlled(page);
  assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).scope),
               origin + '/play/');
  const kept = await page.evaluate(async () => {
    const names = await caches.keys();
    return (await (await caches.open(names[0])).keys()).map((request) => request.url);
  });
  assert.ok(kept.length > 0 && kept.every((url) => url.startsWith(origin + '/play/')), kept.join(' '));

  const live = ['/', '/api/v1/entries?limit=0', '/healthz', '/metrics'];
  const twice = await page.evaluate(async (paths) => {
    const answers = [];
    for (const name of [...paths, ...paths]) answers.push(await (await fetch(name)).text());
    return answers;
  }, live);
  assert.equal(new Set(twice).size, 2 * live.length, 'each answer comes from the server: ' + twice.join(', '));
  hall.close();
  hall.closeAllConnections();
  await page.setOfflineMode(true);
  const offline = await page.evaluate(async (paths) => Promise.all(paths.map(
    (name) => fetch(name).then(() => 'answered', () => 'failed'))), live);
  assert.deepEqual(offline, live.map(() => 'failed'));
  await page.reload();
  await web.waitForPrompt(page, 'Do you require sound?');
  await page.close();
});

test('the browser finds the page installable, and its manifest parses with both icons', async () => {
  const page = await web.openPage(browser, site.url);
  await controlled(page);
  const session = await page.createCDPSession();
  const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await session.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const data = JSON.parse(manifest.data);
  assert.equal(data.name, 'Glimmerquake');
  assert.equal(data.display, 'standalone');
  assert.equal(new URL(data.start_url, manifest.url).href, site.url);
  const sizes = await page.evaluate(async (icons) => Promise.all(icons.map(async (icon) => {
    const image = new Image();
    image.src = icon.src;
    await image.decode();
    return [icon.sizes, `${image.naturalWidth}x${image.naturalHeight}`];
  })), data.icons);
  assert.deepEqual(sizes, [['192x192', '192x192'], ['512x512', '512x512']]);
  assert.equal(await page.$eval('link[rel="icon"]', (link) => link.href), site.url + 'icons/icon-32.png');
  assert.equal(await page.$eval('h1', (heading) => heading.offsetHeight > 0 && heading.textContent), 'Glimmerquake');
  assert.deepEqual(page.errors, []);
  await page.close();
});
