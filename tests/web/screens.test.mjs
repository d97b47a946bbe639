// The page's canvas, pixel for pixel, against what the scripted back end draws for the same keys: the
// title menu (the README's picture), the two information pages, a flight's first ticks, a landing and a
// crash.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtemp} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import * as web from './support.mjs';
import {browser, site} from './support.mjs';

web.serveAndBrowse();

// Plays to the title menu at speed 500, level 1, without sound, and checks the menu is the README's.
async function atTitleMenu(level = '1') {
  const page = await web.openPage(browser, site.url);
  await web.answerDialogue(page, 'N', '500', level);
  await web.waitForGraphics(page);
  return page;
}

test('the title menu is the README picture, and a picture of a flight is not', async () => {
  const page = await atTitleMenu();
  assert.equal(await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png')), 0);
  assert.ok((await web.canvasDifference(page, path.join(web.docsDir, 'flight.png'))) > 1000);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Keys pressed in the title menu, and the screen where the game then waits for the next key.
const scenes = [
  {name: 'credits page', level: '1', keys: 'c', later: 'x\rq'},
  {name: 'instructions page', level: '1', keys: 'i', later: 'x\rq'},
  {name: 'landing screen', level: '1', keys: 'bA', later: '\rq'},
  {name: 'crash screen', level: '2', keys: 'bC', later: '\rq'},
  // A flight's ticks at speed 500 pause 500 ms each, showing the craft: the first and the third.
  {name: "flight's first tick", level: '1', keys: 'b', later: 'qq', atPause: {ms: 500, n: 1}},
  {name: "flight's third tick", level: '1', keys: 'b', later: 'qq', atPause: {ms: 500, n: 3}},
];

for (const scene of scenes) {
  test(`the ${scene.name} is what the scripted game draws`, async () => {
    const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-'));
    const png = path.join(folder, 'expected.png');
    await web.scriptedPlay(folder, scene.keys, ['N', '500', scene.level, ''], {png, laterKeys: scene.later, atPause: scene.atPause});
    const page = await atTitleMenu(scene.level);
    assert.equal(await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png')), 0);
    await page.keyboard.type(scene.keys);
    assert.equal(await web.canvasBecomes(page, png), 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}
