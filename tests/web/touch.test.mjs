// The page on a phone: a run played by tapping the touch buttons, upright and on its side, against what
// the scripted game draws for the same keys; the thrust slider through the trigger's bands; the terminal,
// the canvas and every button inside the viewport. On a desktop window the buttons stay hidden until
// asked for, the canvas keeps its own size and the last text screen stays readable after the end.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtemp} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import * as web from './support.mjs';
import {browser, site} from './support.mjs';

const {KnownDevices} = createRequire(path.resolve(process.env.GQ_WEB_NODE_MODULES, 'x.js'))('puppeteer-core');

web.serveAndBrowse();

async function openOn(device) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  if (device) await page.emulate(KnownDevices[device]);
  else await page.setViewport({width: 1000, height: 560});
  await page.goto(site.url);
  return page;
}

// Taps the button whose text is the key, as a finger does.
async function tap(page, key) {
  const [button] = await page.$$(`xpath/.//div[@id="controls"]//button[normalize-space(text())="${key}"]`);
  assert.ok(button, `a button ${key}`);
  await button.tap();
}

async function tapLine(page, text) {
  for (const key of text) await tap(page, key);
  await tap(page, 'Enter');
}

// Where an element is, and whether the viewport holds it whole.
async function placed(page, selector) {
  return page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    return {left: box.left, top: box.top, width: box.width, height: box.height,
            inside: box.width > 0 && box.left >= 0 && box.top >= 0 && box.right <= innerWidth + 0.5 &&
                    box.bottom <= innerHeight + 0.5};
  });
}

// Every touch button shown now, and whether each is inside the viewport.
async function buttonsShown(page) {
  return page.$$eval('#controls button', (buttons) => buttons.filter((button) => button.offsetParent !== null).map(
    (button) => {
      const box = button.getBoundingClientRect();
      return {key: button.textContent, label: button.getAttribute('aria-label'),
              inside: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight};
    }));
}

const digits = '0123456789'.split('');

for (const device of ['Pixel 5', 'Pixel 5 landscape']) {
  test(`on a ${device}: a run tapped through the buttons is the scripted game's, and everything fits`, async () => {
    const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-'));
    const crash = path.join(folder, 'crash.png');
    const scripted = await web.scriptedPlay(folder, 'b5', ['N', '200', '1', ''], {png: crash, laterKeys: '\rq'});
    const page = await openOn(device);
    const viewport = page.viewport();

    await web.waitForPrompt(page, 'Do you require sound?');
    assert.ok((await placed(page, '#terminal .xterm-screen')).inside, 'the terminal\'s 80 x 25 cells fit');
    const asking = await buttonsShown(page);
    assert.deepEqual(asking.map((button) => button.key), ['Y', 'N', 'Enter', ...digits]);
    assert.ok(asking.every((button) => button.inside), JSON.stringify(asking));
    await tapLine(page, 'N');
    await web.waitForPrompt(page, 'Please type in the required speed');
    await tapLine(page, '200');
    await web.waitForPrompt(page, 'difficulty level');
    await tapLine(page, '1');

    await web.waitForGraphics(page);
    assert.equal(await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png')), 0);
    const flying = await buttonsShown(page);
    assert.deepEqual(flying.map((button) => [button.key, button.label]),
                     [['b', 'begin'], ['c', 'credits'], ['i', 'instructions'], ['q', 'quit'], ['Enter', 'go on'],
                      ...digits.map((digit) => [digit, 'thrust ' + digit])]);
    assert.ok(flying.every((button) => button.inside), JSON.stringify(flying));
    assert.ok((await placed(page, '#thrust')).inside, 'the slider fits');
    const bar = await page.$$eval('#bar button, #bar label', (items) => items.filter((item) => item.offsetParent !== null)
      .map((item) => {
        const box = item.getBoundingClientRect();
        return [item.textContent, box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight];
      }));
    assert.ok(bar.length >= 3 && bar.every(([, inside]) => inside), JSON.stringify(bar));
    const canvas = await placed(page, '#canvas');
    assert.ok(canvas.inside, JSON.stringify(canvas));
    assert.ok(Math.abs(canvas.width * 3 - canvas.height * 4) < 2, 'the canvas keeps 4:3');
    if (viewport.isLandscape) assert.ok(Math.abs(canvas.height - viewport.height) < 1, 'it fills the height');
    else assert.ok(Math.abs(canvas.width - viewport.width) < 1, 'it fills the width');
    assert.ok(['pixelated', 'crisp-edges'].includes(await page.$eval('#canvas', (element) => getComputedStyle(element).imageRendering)));
    assert.equal(await page.$eval('#keys', (line) => line.offsetParent), null, 'the keys are on the buttons');

    await tap(page, 'b');
    await tap(page, '5');
    assert.equal(await web.canvasBecomes(page, crash, 30000), 0);
    await tap(page, 'Enter');
    await tap(page, 'q');
    await web.waitForTerminal(page, 'Press enter to continue');
    await web.sameScreen(page, scripted.transcript, 'Press enter to continue....\n');
    await tap(page, 'Enter');
    assert.equal(await web.waitForEnd(page), 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

// How far the slider goes, and the digit the trigger's bands give there ('' where it stays, inside the
// margin past a band's edge or within the same band).
const slides = [[0.55, '5'], [0.5, ''], [0.49, ''], [0.35, '3'], [0.95, '9'], [0.9, ''], [0.0, '0']];

test('the thrust slider gives the digits of a pad\'s trigger through its bands', async () => {
  const keys = 'b' + slides.map(([, digit]) => digit).join('');
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-'));
  const png = path.join(folder, 'expected.png');
  // Each tick reads one key: the pause after the last digit's tick shows them all played.
  await web.scriptedPlay(folder, keys, ['N', '500', '1', ''], {png, laterKeys: 'qq', atPause: {ms: 500, n: keys.length}});
  const page = await openOn('Pixel 5');
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  assert.equal(await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png')), 0);
  await tap(page, 'b');
  for (const [value] of slides) {
    await page.$eval('#thrust', (slider, to) => {
      slider.value = String(to);
      slider.dispatchEvent(new Event('input', {bubbles: true}));
    }, value);
  }
  assert.equal(await web.canvasBecomes(page, png), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('on a desktop window the buttons wait for the toggle, the canvas keeps its size, the end stays readable',
     async () => {
  const folder = await mkdtemp(path.join(tmpdir(), 'gq-web-'));
  const credits = path.join(folder, 'credits.png');
  const scripted = await web.scriptedPlay(folder, 'c', ['N', '500', '1', ''], {png: credits, laterKeys: '\rq'});
  const page = await openOn(null);
  await web.answerDialogue(page, 'N', '500', '1');
  await web.waitForGraphics(page);
  assert.equal(await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png')), 0);
  assert.deepEqual(await buttonsShown(page), []);
  assert.ok((await placed(page, '#keys')).inside, 'one line names the keys');
  const canvas = await placed(page, '#canvas');
  assert.deepEqual([canvas.width, canvas.height, canvas.inside], [640, 480, true]);

  await page.click('#touch-toggle');
  assert.equal((await buttonsShown(page)).length, 15);
  const [button] = await page.$$('xpath/.//div[@id="controls"]//button[text()="c"]');
  await button.click();
  assert.equal(await web.canvasBecomes(page, credits), 0);
  await page.click('#touch-toggle');
  assert.deepEqual(await buttonsShown(page), []);
  await page.keyboard.press('Enter');
  await page.keyboard.press('q');
  await web.waitForTerminal(page, 'Press enter to continue');
  await page.keyboard.press('Enter');
  assert.equal(await web.waitForEnd(page), 0);
  // The closing message, which the game clears at its end, is still there above Play again.
  await web.waitForTerminal(page, 'Press enter to continue');
  await web.sameScreen(page, scripted.transcript, 'Press enter to continue....\n');
  assert.ok((await placed(page, '#terminal .xterm-screen')).top < (await placed(page, '#again')).top);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('turned on its side and back, the terminal\'s font is fitted again, and a tap on it takes the typing', async () => {
  const page = await openOn('Pixel 5');
  await web.waitForPrompt(page, 'Do you require sound?');
  const fonts = [];
  for (const device of ['Pixel 5 landscape', 'Pixel 5']) {
    const before = await page.evaluate(() => window.glimmerquakePage.term.options.fontSize);
    await page.emulate(KnownDevices[device]);
    await page.waitForFunction((font) => window.glimmerquakePage.term.options.fontSize !== font,
                               {timeout: 5000, polling: 50}, before);
    assert.ok((await placed(page, '#terminal .xterm-screen')).inside, `the terminal fits on the ${device}`);
    fonts.push(before);
  }
  fonts.push(await page.evaluate(() => window.glimmerquakePage.term.options.fontSize));
  assert.ok(fonts[1] > fonts[0], `larger on its side: ${fonts}`);
  assert.equal(fonts[2], fonts[0]);
  // A tap on the terminal gives its line the focus, which opens a phone's own keyboard.
  await page.evaluate(() => document.activeElement.blur());
  await (await page.$('#terminal')).tap();
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea')), true);
  await web.typeLine(page, 'N');
  await web.waitForPrompt(page, 'Please type in the required speed');
  assert.deepEqual(page.errors, []);
  await page.close();
});
