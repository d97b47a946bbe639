// Draws docs/web-page.png, the README's picture of the page at the title menu in a 1000 x 560 window:
//   GQ_WEB_SITE=build-web/site GQ_WEB_NODE_MODULES=build-web/npm/node_modules GQ_DOCS=docs \
//     node tools/web-page-picture.mjs
import path from 'node:path';
import * as web from '../tests/web/support.mjs';

const site = await web.startServer();
const browser = await web.launchBrowser();
const page = await browser.newPage();
await page.setViewport({width: 1000, height: 560});
await page.goto(site.url);
await web.answerDialogue(page, 'N', '500', '1');
await web.waitForGraphics(page);
if ((await web.canvasBecomes(page, path.join(web.docsDir, 'title-menu.png'))) !== 0) {
  throw new Error('the page never showed the title menu');
}
// The terminal's cursor blinks, the focus ring shows: neither belongs in the picture.
await page.evaluate(() => document.activeElement.blur());
await page.screenshot({path: path.join(web.docsDir, 'web-page.png')});
await browser.close();
site.server.close();
console.log(path.join(web.docsDir, 'web-page.png'));
