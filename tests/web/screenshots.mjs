// Screenshots of the web build on a 390x844 phone at device scale 3 for the README:
//   node tests/web/screenshots.mjs [out folder, default docs/]
import path from 'node:path';
import { serve, launch, phonePage, waitFrames } from './lib.mjs';

const out = process.argv[2] || path.resolve(import.meta.dirname, '../../docs');
const site = await serve();
const browser = await launch();
const { page } = await phonePage(browser);
await page.goto(site.url + '?seed=1&mute=1');
await waitFrames(page, 60, 60000);
await page.screenshot({ path: path.join(out, 'web-start.png') });
await page.touchscreen.tap(195, 543);  // "TAP TO START": the opening shot
await new Promise((r) => setTimeout(r, 1200));
await page.screenshot({ path: path.join(out, 'web-play.png') });
await browser.close();
site.close();
console.log('screenshots in', out);
