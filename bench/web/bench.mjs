// Benchmarks of the web build in headless Chromium (SwiftShader WebGL 2), beside the desktop build:
//   node bench/web/bench.mjs [path/to/desktop/trubelix]
// Prints one JSON object: site size raw and gzip, navigation to the first paint and to the first game
// frame (online, repeat, offline), frames per second of play (browser rAF-paced and unpaced; desktop
// under Xvfb on llvmpipe), bot frames per second (browser headless mode vs the desktop's
// --headless). Needs tests/web's npm packages and build/web.
// BENCH_ONLY=phone or BENCH_ONLY=load runs one part alone.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { SITE, serve, launch, phonePage, waitFrames, PHONE } from '../../tests/web/lib.mjs';

const desktop = process.argv[2] || path.resolve(import.meta.dirname, '../../build/release/app/trubelix');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const result = {};

// Site size: every file a visit downloads.
let raw = 0, gz = 0;
const files = {};
for (const f of fs.readdirSync(SITE, { recursive: true })) {
  if (!fs.statSync(path.join(SITE, f)).isFile()) continue;
  const body = fs.readFileSync(path.join(SITE, f));
  const z = zlib.gzipSync(body, { level: 9 }).length;
  files[f] = { raw: body.length, gzip: z };
  raw += body.length; gz += z;
}
result.site = { rawMB: +(raw / 1e6).toFixed(2), gzipMB: +(gz / 1e6).toFixed(2), files };

const site = await serve();
async function withBrowser(extraArgs, fn) {
  const browser = await launch(extraArgs);
  try { return await fn(browser); } finally { await browser.close(); }
}

const only = process.env.BENCH_ONLY;  // `phone`: the phone frame rates alone; `load`: the load times alone

// Loading, counted from the navigation's start: the first paint (the loading screen, the first
// contentful paint) and the first rendered game frame. Each sample is a fresh origin (its own
// server) in a fresh browser profile, visited three times, each a new page as when the player
// starts the game again: from the server (online), with the service worker in control (repeat),
// and from the service worker's copy with the server gone and the page offline (offline).
async function loadTimes(page) {
  await waitFrames(page, 1, 60000);
  return page.evaluate(async () => {
    const paint = await new Promise((resolve) => {
      const e = performance.getEntriesByName('first-contentful-paint')[0];
      if (e) { resolve(e.startTime); return; }
      new PerformanceObserver((l) => resolve(l.getEntries()[0].startTime)).observe({ type: 'paint', buffered: true });
    });
    return { paint: Math.round(paint), frame: Math.round(trubelix.firstFrameMs) };
  });
}
if (!only || only === 'load') result.load = await withBrowser([], async (browser) => {
  const runs = { online: [], repeat: [], offline: [] };
  for (let i = 0; i < 5; i++) {
    const own = await serve();
    const context = await browser.createBrowserContext();
    try {
      // Each visit is a new start of the game: the last page closed, a new one opened on the site.
      const visit = async (kind) => {
        const { page, log } = await phonePage(context);
        if (kind === 'offline') await page.setOfflineMode(true);
        await page.goto(own.url + '?mute=1');
        runs[kind].push(await loadTimes(page));
        if (kind === 'online') await page.evaluate(() => navigator.serviceWorker.ready);
        else if (!(await page.evaluate(() => !!navigator.serviceWorker.controller))) throw new Error('no service worker in control');
        if (log.errors.length) throw new Error('console errors: ' + log.errors.join(' | '));
        await page.close();
      };
      await visit('online');
      await visit('repeat');
      // The network cut: the server gone, the page offline.
      own.server.closeAllConnections();
      own.server.close();
      await visit('offline');
    } finally {
      if (own.server.listening) own.close();
      await context.close();
    }
  }
  const summary = {};
  for (const [k, xs] of Object.entries(runs)) {
    summary[k] = { paintMs: median(xs.map((x) => x.paint)), frameMs: median(xs.map((x) => x.frame)),
                   all: xs.map((x) => `${x.paint}/${x.frame}`) };
  }
  return summary;
});
if (only === 'load') { console.log(JSON.stringify(result.load, null, 1)); process.exit(0); }

// Frames per second while the bot plays a level in the window (real time), counted by the hook.
// The low-power setting is off (`lowpower=0`) unless the query turns it on; with it, the count starts
// once the render scale has settled (or after 15 s), and the scale reached is reported beside the rate.
async function playFps(browser, viewport, { throttle = 1, query = '' } = {}) {
  const { page } = await phonePage(browser, viewport);
  if (throttle > 1) await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: throttle });
  const auto = /lowpower=auto/.test(query);
  await page.goto(site.url + '?autoplay=1&seed=7&mute=1' + (auto ? query.replace('&lowpower=auto', '') : '&lowpower=0' + query));
  await waitFrames(page, 30, 60000);
  await sleep(1500);
  if (auto) {
    for (let quiet = 0, t = 0, n = -1; quiet < 3000 && t < 15000; t += 500) {
      await sleep(500);
      const steps = await page.evaluate(() => trubelix.power.steps.length);
      quiet = steps === n ? quiet + 500 : 0;
      n = steps;
    }
  }
  const a = await page.evaluate(() => [trubelix.renderedFrames, performance.now(), trubelix.power.steps.length]);
  await sleep(8000);
  const b = await page.evaluate(() => [trubelix.renderedFrames, performance.now(), trubelix.power.steps.length,
                                       trubelix.power.scale, trubelix.power.level]);
  await page.close();
  const fps = +((b[0] - a[0]) / ((b[1] - a[1]) / 1000)).toFixed(1);
  // With low power: the scale and level at the end, and the steps taken while counting.
  return auto ? { fps, scale: b[3], level: b[4], stepsWhileCounting: b[2] - a[2] } : fps;
}
const small = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
if (!only) result.browserPlayFps = await withBrowser([], async (b) => ({
  phone390x844x2: await playFps(b, PHONE), window540x960: await playFps(b, small) }));
// The phone with its CPU slowed 4x, at the default pixel ratio cap (2) and at 1 (a lower render scale).
// With the low-power setting chosen from the frame rate: the rate once the scale has settled.
result.phoneFps = await withBrowser([], async (b) => ({
  normal: await playFps(b, PHONE), cpu4x: await playFps(b, PHONE, { throttle: 4 }),
  normalDpr1: await playFps(b, PHONE, { query: '&dpr=1' }), cpu4xDpr1: await playFps(b, PHONE, { throttle: 4, query: '&dpr=1' }),
  normalLowPower: await playFps(b, PHONE, { query: '&lowpower=auto' }),
  cpu4xLowPower: await playFps(b, PHONE, { throttle: 4, query: '&lowpower=auto' }) }));
if (only === 'phone') { console.log(JSON.stringify(result.phoneFps, null, 1)); process.exit(0); }
result.browserPlayFpsUnpaced = await withBrowser(['--disable-frame-rate-limit', '--disable-gpu-vsync'], async (b) => ({
  phone390x844x2: await playFps(b, PHONE), window540x960: await playFps(b, small) }));

// The desktop build playing the same level at 540x960 under Xvfb (llvmpipe), paced at 60 Hz.
function desktopPlayFps() {
  const t0 = process.hrtime.bigint();
  const out = execFileSync('xvfb-run', ['-a', desktop, '--autoplay', '--levels', '1', '--seed', '7', '--mute'],
                           { encoding: 'utf8', timeout: 180000 });
  const s = Number(process.hrtime.bigint() - t0) / 1e9;
  const rec = out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  const frames = rec.reduce((a, r) => a + r.frames, 0);
  return +(frames / s).toFixed(1);
}
if (fs.existsSync(desktop)) result.desktopPlayFps = desktopPlayFps();

// The bot as fast as it runs: 3 levels, seed 7, no drawing, both builds.
const levels = 3, seed = 7;
result.bot = await withBrowser([], async (browser) => {
  const { page } = await phonePage(browser);
  await page.goto(site.url + `?autoplay=${levels}&seed=${seed}&headless=1&mute=1`);
  await page.waitForFunction(() => trubelix.frames > 0, { timeout: 60000, polling: 20 });
  const t0 = await page.evaluate(() => performance.now());
  await page.waitForFunction(() => trubelix.botDone, { timeout: 300000, polling: 50 });
  const t1 = await page.evaluate(() => performance.now());
  const web = await page.evaluate(() => trubelix.bot);
  const frames = web.reduce((a, r) => a + r.frames, 0);
  return { web, frames, fps: Math.round(frames / ((t1 - t0) / 1000)) };
});
if (fs.existsSync(desktop)) {
  const t0 = process.hrtime.bigint();
  const out = execFileSync(desktop, ['--headless', '--autoplay', '--levels', String(levels), '--seed', String(seed)],
                           { encoding: 'utf8' });
  const s = Number(process.hrtime.bigint() - t0) / 1e9;
  const rec = out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  const frames = rec.reduce((a, r) => a + r.frames, 0);
  result.bot.desktop = rec;
  result.bot.desktopFps = Math.round(frames / s);
  result.bot.ratio = +(result.bot.fps / result.bot.desktopFps).toFixed(2);
  result.bot.sameResults = JSON.stringify(rec) === JSON.stringify(result.bot.web);
}
if (result.desktopPlayFps) result.playFpsRatio = +(result.browserPlayFps.window540x960 / result.desktopPlayFps).toFixed(2);
site.close();
console.log(JSON.stringify(result, null, 1));
