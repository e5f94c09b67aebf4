import { serve, launch, phonePage, waitFrames, pixelStats } from './lib.mjs';
const site = await serve();
const browser = await launch();
const { page, log } = await phonePage(browser);
const t0 = Date.now();
await page.goto(site.url + (process.argv[2] || ''));
try { await waitFrames(page, 3, 30000); } catch (e) { console.log('no frames', e.message); }
console.log('ms', Date.now() - t0, await page.evaluate(() => JSON.stringify({f: trubelix.frames, r: trubelix.renderedFrames, ff: trubelix.firstFrameMs, st: trubelix.storage && trubelix.storage.ok, ev: trubelix.events.length})));
await new Promise(r => setTimeout(r, 2000));
console.log(await pixelStats(page));
await page.screenshot({ path: '/tmp/probe.png' });
console.log(log.messages.slice(0, 40).join('\n'));
await browser.close(); site.close();
