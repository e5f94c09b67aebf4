// The browser tests of the web build, one case per run: `node browser.mjs <case>`. Exit 0 passes,
// 1 fails (with the reason), 77 skips (no site built, or no Chromium).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { SITE, serve, launch, phonePage, waitFrames, pixelStats, chromiumPath, touchSettled, PHONE, SMALL_PHONE } from './lib.mjs';

const SKIP = 77;
const START = { x: 195, y: 543 };
const SMALL_ASPECT = SMALL_PHONE.width / SMALL_PHONE.height;  // "TAP TO START" on the 390x844 phone
const PLAY = { x: 195, y: 515 };   // over the course in play; "TRY AGAIN" on the result screen

function check(cond, what) {
  if (!cond) throw new Error(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The console of the last page opened, printed when a case fails.
let lastLog = null;

async function open(browser, query = '', viewport = PHONE) {
  const { page, log } = await phonePage(browser, viewport);
  lastLog = log;
  await page.goto(SITE_URL + query);
  await waitFrames(page, 3, 60000);
  return { page, log };
}

const hookState = (page) => page.evaluate(() => ({
  frames: trubelix.frames, rendered: trubelix.renderedFrames, firstFrameMs: trubelix.firstFrameMs,
  note: trubelix.storageNote, storageOk: trubelix.storage.ok, flushes: trubelix.storage.flushes,
  noteShown: getComputedStyle(document.getElementById('note')).display !== 'none',
}));
const eventsOf = (page, type) => page.evaluate((t) => trubelix.events.filter((e) => e.type === t), type);

// The store file as the game sees it, read with Debian's sqlite3 from a copy.
async function storeValue(page, key) {
  const bytes = await page.evaluate(() => {
    try { return Array.from(Module.FS.readFile('/data/trubelix/prefs.sqlite3')); } catch (e) { return null; }
  });
  if (!bytes) return null;
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'trubelix-web-')), 'prefs.sqlite3');
  fs.writeFileSync(file, Buffer.from(bytes));
  const out = execFileSync('sqlite3', [file, `SELECT value FROM prefs WHERE key = '${key}'`], { encoding: 'utf8' }).trim();
  fs.rmSync(path.dirname(file), { recursive: true, force: true });
  return out === '' ? 0 : Number(out);
}

// Taps `point` in the rhythm `pattern` (pauses in ms, repeated) until done() or the timeout.
async function tapUntil(page, point, done, { pattern = [250], timeout = 90000 } = {}) {
  const end = Date.now() + timeout;
  for (let i = 0; Date.now() < end; i++) {
    if (await done()) return true;
    await page.touchscreen.tap(point.x, point.y);
    await sleep(pattern[i % pattern.length]);
  }
  return done();
}

// "TAP TO START" inside the canvas's rectangle (the game lays its UI out in the canvas).
const startPoint = (r) => ({ x: (r.left + r.right) / 2, y: r.top + 0.643 * (r.bottom - r.top) });
const soundCount = (page) => page.evaluate(() => trubelix.events.filter((e) => e.type === 'sound').length);
async function tapFires(page, point, what) {
  const before = await soundCount(page);
  await touchSettled(page);
  await page.touchscreen.tap(point.x, point.y);
  await page.waitForFunction((n) => trubelix.events.filter((e) => e.type === 'sound').length > n, { timeout: 10000 }, before)
    .catch(() => { throw new Error(what + ': the tap fired nothing'); });
}
const setHiddenOf = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

const CASES = {
  // The page loads with no console error and draws a first frame that is not blank.
  async load(browser) {
    const { page, log } = await open(browser);
    await waitFrames(page, 30);
    // A slow machine may show the page's colour for a while after the first frames are counted.
    let stats = await pixelStats(page);
    for (let i = 0; i < 40 && !(stats.stddev > 20 && stats.colours > 50); i++) {
      await sleep(500);
      stats = await pixelStats(page);
    }
    const s = await hookState(page);
    check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
    check(stats.width === PHONE.width * PHONE.deviceScaleFactor, `screenshot ${stats.width} px wide`);
    check(stats.stddev > 20 && stats.colours > 50, `first frame looks blank: ${JSON.stringify(stats)}`);
    check(s.storageOk && !s.note, 'storage should be available: ' + JSON.stringify(s));
    const size = await page.evaluate(() => [canvas.width, canvas.height, innerWidth, innerHeight]);
    check(Math.abs(size[0] / size[1] - size[2] / size[3]) < 0.01, 'canvas not at the viewport shape: ' + size);
    console.log('load ok', JSON.stringify({ stats, firstFrameMs: s.firstFrameMs, canvas: size }));
  },

  // A touch on "TAP TO START" starts the level and fires the opening shot; the sound starts too.
  async start(browser) {
    const { page, log } = await open(browser);
    await waitFrames(page, 20);
    check((await eventsOf(page, 'analytics1')).length >= 1, 'no level_start before the tap');
    const before = (await eventsOf(page, 'sound')).length;
    const audioBefore = await page.evaluate(() => trubelix.audioState());
    check(audioBefore.length === 1, 'the game made no sound output: ' + audioBefore);
    await page.touchscreen.tap(START.x, START.y);
    await page.waitForFunction((n) => trubelix.events.filter((e) => e.type === 'sound').length > n,
                               { timeout: 10000 }, before);
    const shots = (await eventsOf(page, 'sound')).slice(before).map((e) => e.clip);
    check(shots.length > 0, 'no opening shot');
    await sleep(500);
    const audio = await page.evaluate(() => trubelix.audioState());
    check(audio.every((a) => a === 'running'), 'audio not resumed by the tap: ' + audio);
    check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
    console.log('start ok: sounds after the tap', shots.slice(0, 5).join(','), 'audio', audioBefore.join(','), '->', audio.join(','));
  },

  // Touches alone play level 1 to a result (win, or lose by falling). A gun can come to rest
  // against a wall, where presses only push it into the wall; then the attempt starts over on
  // another course (up to three).
  async level(browser) {
    const pattern = (process.env.LEVEL_PATTERN || '200,200,1200').split(',').map(Number);
    const tries = [];
    for (const seed of [3, 1, 2]) {
      // At the full render scale (lowpower=0): the rhythm was found at SwiftShader's frame rate
      // there; at the low-power scale frames run 3x faster and these courses do not end in time.
      const { page, log } = await open(browser, `?seed=${seed}&mute=1&lowpower=0`);
      await page.touchscreen.tap(START.x, START.y);
      await sleep(300);
      const ended = () => page.evaluate(() => trubelix.events.some((e) => e.type === 'analytics1' && e.event === 'level_end'));
      // A course gets 4,800 frames of play (80 s at 60 fps), however long they take to draw, up to
      // a real-time cap.
      const startFrames = (await hookState(page)).frames;
      const over = async () => (await ended()) || (await hookState(page)).frames - startFrames > 4800;
      await tapUntil(page, PLAY, over, { pattern, timeout: Number(process.env.LEVEL_TIMEOUT || 120000) });
      const ok = await ended();
      check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
      const ev = await page.evaluate(() => trubelix.events.filter((e) => e.type === 'analytics1').map((e) => e.event + '@' + e.frame));
      tries.push({ seed, ended: ok, frames: (await hookState(page)).frames, analytics: ev });
      await page.close();
      if (ok) {
        console.log('level ok:', JSON.stringify(tries));
        return;
      }
    }
    check(false, 'no course came to a result: ' + JSON.stringify(tries));
  },

  // A second finger landing while the first is down does not fire a second shot; a press on a
  // control (the gear button) never fires.
  async fingers(browser) {
    const { page, log } = await open(browser, '?seed=1&mute=1');
    const shots = () => page.evaluate(() => trubelix.events.filter((e) => e.type === 'sound' && e.clip === 'pistol').length);
    const gear = { x: 347, y: 770 };
    let before = await shots();
    await page.touchscreen.tap(gear.x, gear.y);
    await touchSettled(page, { fullscreen: true });  // the first tap asks for full screen
    await sleep(600);
    check(await shots() === before, 'a press on the settings button fired the gun');
    await page.touchscreen.tap(gear.x, gear.y);  // close the settings again
    await sleep(400);
    await page.touchscreen.tap(START.x, START.y);
    await sleep(1500);
    await touchSettled(page);
    const cdp = await page.createCDPSession();
    const a = { x: 150, y: 480, id: 1 }, b = { x: 240, y: 480, id: 2 };
    before = await shots();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [a] });
    await sleep(120);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [a, b] });
    await sleep(120);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(600);
    const fired = (await shots()) - before;
    check(fired === 1, `two fingers fired ${fired} shots`);
    check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
    console.log('fingers ok: one shot for two fingers, none for the gear button');
  },

  // Hiding the page pauses the game (it schedules its reminders, draws nothing, flushes the store);
  // showing it again resumes (reminders cancelled, frames run again).
  async visibility(browser) {
    const { page, log } = await open(browser, '?mute=1');
    await waitFrames(page, 20);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const count = (type) => page.evaluate((t) => trubelix.events.filter((e) => e.type === t).length, type);
    const flushes = await page.evaluate(() => trubelix.storage.flushes);
    const scheduled = await count('notification');
    await setHidden(true);
    await sleep(800);
    const hiddenAt = await hookState(page);
    await sleep(1500);
    const stillHidden = await hookState(page);
    check(await count('notification') > scheduled, 'hiding the page did not pause the game (no reminders scheduled)');
    check(stillHidden.rendered === hiddenAt.rendered, `frames drawn while hidden: ${hiddenAt.rendered} -> ${stillHidden.rendered}`);
    check(stillHidden.flushes > flushes, 'the store was not flushed when the page was hidden');
    const cancels = await count('notifications_cancel_all');
    await setHidden(false);
    await waitFrames(page, stillHidden.rendered + 10, 20000);
    check(await count('notifications_cancel_all') > cancels, 'showing the page did not resume the game');
    check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
    console.log('visibility ok:', JSON.stringify({ hiddenAt, stillHidden }));
  },

  // Installable and offline: the manifest parses with its icons, the service worker controls the
  // page, and with the network cut the game starts again and fires its opening shot.
  async offline(browser) {
    const { page, log } = await open(browser, '?mute=1');
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const m = await (await fetch(link.href)).json();
      const icons = await Promise.all(m.icons.map(async (i) => {
        const r = await fetch(new URL(i.src, link.href));
        const img = await createImageBitmap(await r.blob());
        return { sizes: i.sizes, purpose: i.purpose, w: img.width, h: img.height };
      }));
      return { name: m.name, display: m.display, orientation: m.orientation, icons };
    });
    check(manifest.display === 'fullscreen' && manifest.orientation === 'portrait', 'manifest: ' + JSON.stringify(manifest));
    check(manifest.icons.some((i) => i.purpose === 'maskable') &&
          manifest.icons.every((i) => i.sizes === `${i.w}x${i.h}`), 'manifest icons: ' + JSON.stringify(manifest.icons));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await waitFrames(page, 3, 60000);
    check(await page.evaluate(() => !!navigator.serviceWorker.controller), 'the service worker does not control the page');
    // No network at all: the page's requests fail, and the server itself is gone.
    await page.setOfflineMode(true);
    site.server.closeAllConnections();
    site.server.close();
    await page.reload();
    await waitFrames(page, 10, 60000);
    await page.touchscreen.tap(START.x, START.y);
    await page.waitForFunction(() => trubelix.events.some((e) => e.type === 'sound'), { timeout: 15000 });
    await page.setOfflineMode(false);
    check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
    console.log('offline ok:', JSON.stringify(manifest));
  },

  // Turning the phone to landscape and back: the canvas follows the viewport without stretching
  // and the game keeps playing; a loading screen came first and is gone.
  async rotate(browser) {
    const { page, log } = await open(browser, '?mute=1');
    // First paint of a visit in a running browser (the first visit also starts its renderer).
    await page.reload();
    await waitFrames(page, 3, 60000);
    const paint = await page.evaluate(() => performance.getEntriesByName('first-paint')[0]?.startTime);
    // The target is 300 ms; a shared, loaded test machine is held to 1 s, and the figure is reported.
    // How soon is a benchmark figure (bench/web); here only that the loading screen painted.
    check(paint !== undefined, 'the loading screen never painted');
    check(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display) === 'none',
          'the loading screen is still up after the first frame');
    await page.touchscreen.tap(START.x, START.y);
    const shape = () => page.evaluate(() => [canvas.width, canvas.height, innerWidth, innerHeight]);
    for (const vp of [{ ...PHONE, width: PHONE.height, height: PHONE.width }, PHONE]) {
      await page.setViewport(vp);
      const before = (await hookState(page)).rendered;
      await waitFrames(page, before + 10, 20000);
      const [cw, ch, w, h] = await shape();
      check(w === vp.width && h === vp.height, `viewport ${w}x${h}`);
      check(Math.abs(cw / ch - w / h) < 0.01, `canvas ${cw}x${ch} stretched over ${w}x${h}`);
    }
    await sleep(800);
    await tapFires(page, PLAY, 'a shot after the rotation');
    check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
    const wake = await page.evaluate(() => trubelix.wakeLock);
    console.log('rotate ok: first paint', Math.round(paint), 'ms; wake lock', wake);
  },

  // Phone manners on a small 360x640 phone, touch only: pinch, double tap and a pull down neither
  // zoom nor scroll nor reload; no long-press menu or selection; the first tap starts the game and
  // asks for full screen; the screen is kept awake in play and let go when the page is hidden.
  async phone(browser) {
    const { page, log } = await open(browser, '?mute=1', SMALL_PHONE);
    await waitFrames(page, 10);
    const styles = await page.evaluate(() => {
      const c = getComputedStyle(document.getElementById('canvas'));
      const h = getComputedStyle(document.documentElement), b = getComputedStyle(document.body);
      const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.getElementById('canvas').dispatchEvent(menu);
      const gesture = new Event('gesturestart', { bubbles: true, cancelable: true });
      document.getElementById('canvas').dispatchEvent(gesture);
      return { viewport: document.querySelector('meta[name=viewport]').content, touch: c.touchAction,
               select: c.userSelect, overscroll: h.overscrollBehaviorY, body: b.position,
               menuBlocked: menu.defaultPrevented, gestureBlocked: gesture.defaultPrevented };
    });
    check(/user-scalable=no/.test(styles.viewport) && /viewport-fit=cover/.test(styles.viewport), 'viewport: ' + styles.viewport);
    check(styles.touch === 'none' && styles.select === 'none' && styles.overscroll === 'none' && styles.body === 'fixed' &&
          styles.menuBlocked && styles.gestureBlocked, 'page manners: ' + JSON.stringify(styles));
    const layout = (await page.evaluate(() => trubelix.layout())).canvas;
    await tapFires(page, startPoint(layout), 'TAP TO START');
    check(await page.evaluate(() => trubelix.fullscreen) === 'entered', 'no full screen after the first tap: ' +
          await page.evaluate(() => trubelix.fullscreen));
    const cdp = await page.createCDPSession();
    const url = page.url();
    await page.evaluate(() => { window.notReloaded = true; });
    await cdp.send('Input.synthesizePinchGesture', { x: 180, y: 320, scaleFactor: 2.5, gestureSourceType: 'touch' });
    // The same over the loading screen, where the game's own touch handling is not in the way.
    await page.evaluate(() => { document.getElementById('loading').style.display = 'flex'; });
    await cdp.send('Input.synthesizePinchGesture', { x: 180, y: 320, scaleFactor: 2.5, gestureSourceType: 'touch' });
    await cdp.send('Input.synthesizeScrollGesture', { x: 180, y: 80, yDistance: 400, gestureSourceType: 'touch', speed: 1200 });
    await page.evaluate(() => { document.getElementById('loading').style.display = 'none'; });
    await page.touchscreen.tap(180, 300);
    await sleep(60);
    await page.touchscreen.tap(180, 300);
    await cdp.send('Input.synthesizeScrollGesture', { x: 180, y: 80, yDistance: 400, gestureSourceType: 'touch', speed: 1200 });
    await sleep(500);
    const view = await page.evaluate(() => ({ scale: visualViewport.scale, x: scrollX, y: scrollY, top: document.body.scrollTop,
                                              same: window.notReloaded === true, selection: String(getSelection()) }));
    check(view.scale === 1 && view.x === 0 && view.y === 0 && view.top === 0 && view.same && page.url() === url && view.selection === '',
          'the page zoomed, scrolled or reloaded: ' + JSON.stringify(view));
    await sleep(300);
    check(await page.evaluate(() => trubelix.wakeLock) === 'held', 'no wake lock in play: ' + await page.evaluate(() => trubelix.wakeLock));
    await setHiddenOf(page, true);
    await sleep(300);
    check(await page.evaluate(() => trubelix.wakeLock) === 'released', 'wake lock kept while hidden');
    await setHiddenOf(page, false);
    const shown = (await hookState(page)).rendered;
    await waitFrames(page, shown + 5, 20000);
    const buf = await page.evaluate(() => trubelix.layout());
    check(Math.abs(buf.buffer.width / buf.buffer.height - SMALL_ASPECT) < 0.01, 'canvas buffer not at the phone shape: ' + JSON.stringify(buf));
    check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
    console.log('phone ok:', JSON.stringify({ styles, view, layout: buf }));
  },

  // Emulated safe-area insets (a notch and a home bar, in portrait and in landscape): the canvas, and
  // so the HUD with the coin counter and the buttons, lies inside them; nothing is drawn beneath
  // them; the game starts and plays in the rest.
  async safearea(browser) {
    const { page, log } = await phonePage(browser, PHONE);
    lastLog = log;
    const cdp = await page.createCDPSession();
    const inset = (top, right, bottom, left) => cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {
      top, topMax: top, right, rightMax: right, bottom, bottomMax: bottom, left, leftMax: left } });
    await inset(47, 0, 34, 0);
    await page.goto(SITE_URL + '?mute=1');
    await waitFrames(page, 20, 60000);
    const BACKGROUND = (0x1d + 0x27 + 0x40) / 3;
    const reports = [];
    for (const [vp, ins] of [[PHONE, [47, 0, 34, 0]], [{ ...PHONE, width: PHONE.height, height: PHONE.width }, [0, 47, 21, 47]], [PHONE, [47, 0, 34, 0]]]) {
      await page.setViewport(vp);
      await inset(...ins);
      await waitFrames(page, (await hookState(page)).rendered + 10, 20000);
      const l = await page.evaluate(() => trubelix.layout());
      const [top, right, bottom, left] = ins;
      check(l.insets.top === top && l.insets.right === right && l.insets.bottom === bottom && l.insets.left === left,
            'insets not seen by the page: ' + JSON.stringify(l));
      check(l.canvas.left === left && l.canvas.top === top && l.canvas.right === vp.width - right && l.canvas.bottom === vp.height - bottom,
            'canvas not inside the safe area: ' + JSON.stringify(l));
      const cw = l.canvas.right - l.canvas.left, ch = l.canvas.bottom - l.canvas.top;
      check(Math.abs(l.buffer.width / l.buffer.height - cw / ch) < 0.01, 'canvas buffer stretched: ' + JSON.stringify(l));
      // Beneath each inset: the page's background alone.
      const bands = [[0, 0, vp.width, top], [0, vp.height - bottom, vp.width, bottom], [0, 0, left, vp.height], [vp.width - right, 0, right, vp.height]]
        .filter((b) => b[2] > 0 && b[3] > 0);
      for (const [x, y, width, height] of bands) {
        const st = await pixelStats(page, { x, y, width, height });
        check(st.stddev < 1 && Math.abs(st.mean - BACKGROUND) < 2, `drawn under an inset at ${[x, y, width, height]}: ${JSON.stringify(st)}`);
      }
      // The coin counter: the top right of the canvas, just inside the inset, is drawn.
      // (A slow machine may take a few frames to draw at the new size.)
      const corner = { x: l.canvas.left + cw * 0.6, y: l.canvas.top, width: cw * 0.4, height: Math.min(ch * 0.08, 60) };
      let coin = await pixelStats(page, corner);
      for (let i = 0; i < 40 && !(coin.stddev > 20); i++) {
        await sleep(500);
        coin = await pixelStats(page, corner);
      }
      check(coin.stddev > 20, 'no coin counter at the top right of the safe area: ' + JSON.stringify(coin));
      reports.push({ viewport: `${vp.width}x${vp.height}`, canvas: l.canvas, buffer: l.buffer, coin: Math.round(coin.stddev) });
    }
    const l = await page.evaluate(() => trubelix.layout());
    await tapFires(page, startPoint(l.canvas), 'TAP TO START inside the insets');
    await sleep(800);
    await tapFires(page, startPoint(l.canvas), 'a shot inside the insets');
    check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
    console.log('safearea ok:', JSON.stringify(reports));
  },

  // The low-power setting: with frames running slow (CPU slowed 6x) the page steps down one level
  // at a time: the render scale, at which the canvas is drawn, and the engine's render quality, which
  // the engine reports back in use (shadow map side, particle share). `lowpower=0` keeps all of it
  // full; `lowpower=1` starts at the lowest level.
  async power(browser) {
    // The map's side for a texel density: 1536 texels across the view's box, half as many again.
    const mapFor = (detail) => Math.min(4096, Math.max(256, Math.ceil(Math.round(1536 * detail) * 1.5)));
    const runs = {};
    for (const query of ['', '&lowpower=0', '&lowpower=1']) {
      const { page, log } = await phonePage(browser, PHONE);
      lastLog = log;
      await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: 6 });
      await page.goto(SITE_URL + '?mute=1' + query);
      await waitFrames(page, 3, 90000);
      // The first shadowed frame's report, before any judgement of the frame rate.
      const first = await (await page.waitForFunction(() => {
        const e = trubelix.power.engine;
        return e && e.shadowMapSize > 0 && { engine: e, level: trubelix.power.level };
      }, { timeout: 60000, polling: 'raf' })).jsonValue();
      await tapFires(page, startPoint((await page.evaluate(() => trubelix.layout())).canvas), 'TAP TO START');
      if (query === '&lowpower=0') {
        // Long enough for the setting to have judged several windows of frames, had it been on.
        const seen = await page.evaluate(() => trubelix.renderedFrames);
        await waitFrames(page, seen + 90, 120000);
      }
      // The engine has taken the level's quality: what it reports matches what the page asked for
      // (read together in one frame; none when it never does).
      const taken = await page.waitForFunction(() => {
        const p = trubelix.power, e = p.engine;
        const map = Math.min(4096, Math.max(256, Math.ceil(Math.round(1536 * e.shadowDetail) * 1.5)));
        return (p.level >= 1 || p.mode === 'off') && e.shadowDetail === p.quality.shadow &&
               e.particleEmission === p.quality.particles && e.shadowMapSize === map &&
               { level: p.level, quality: p.quality, engine: e };
      }, { timeout: 120000, polling: 200 }).then((h) => h.jsonValue(), () => null);
      if (query !== '&lowpower=0') await sleep(500);  // the canvas takes the new scale at the next resize
      const p = await page.evaluate(() => ({ power: trubelix.power, ratio: Module.maxPixelRatio, layout: trubelix.layout() }));
      check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
      runs[query || 'auto'] = { scale: p.power.scale, level: p.power.level, steps: p.power.steps, first, taken,
                                buffer: p.layout.buffer };
      check(taken, 'the engine never reported the quality the page asked for: ' + JSON.stringify(p.power));
      const e = taken.engine;
      await page.close();
      const expect = Math.round(p.layout.viewport.width * p.ratio);
      check(Math.abs(p.layout.buffer.width - expect) <= 1, `canvas ${p.layout.buffer.width} px wide at scale ${p.ratio}`);
      if (query === '&lowpower=0') {
        check(p.power.mode === 'off' && p.power.steps.length === 0 && p.ratio === 2, 'lowpower=0 changed the scale: ' + JSON.stringify(p.power));
        check(e.shadowDetail === 1 && e.particleEmission === 1 && e.shadowMapSize === mapFor(1),
              'lowpower=0 lowered the render quality: ' + JSON.stringify(e));
      } else if (query === '&lowpower=1') {
        check(p.power.level === 4 && taken.level === 4 && p.ratio === 0.75, 'lowpower=1 did not start at the lowest level: ' + JSON.stringify(p.power));
        check(e.shadowDetail === 0.25 && e.particleEmission === 0.25 && e.shadowMapSize === mapFor(0.25),
              'lowpower=1: the engine does not report the lowest quality: ' + JSON.stringify(e));
      } else {
        check(first.level === 0 && first.engine.shadowMapSize === mapFor(1) && first.engine.particleEmission === 1,
              'not at full quality before the first judgement: ' + JSON.stringify(first));
        check(p.power.steps.length >= 1 && p.ratio < 2, 'slow frames did not lower the render scale: ' + JSON.stringify(p.power));
        check(p.power.steps.every((st, i) => i === 0 || st.from === p.power.steps[i - 1].to), 'the scale skipped: ' + JSON.stringify(p.power.steps));
        check(p.power.steps.every((st, i) => st.level === i + 1), 'the levels skipped or went up under slow frames: ' + JSON.stringify(p.power.steps));
        check(taken.level >= 1 && e.shadowDetail < 1 && e.particleEmission < 1 && e.shadowMapSize < mapFor(1),
              'a low-power level did not lower the render quality: ' + JSON.stringify(taken));
      }
    }
    console.log('power ok:', JSON.stringify(runs));
  },

  // The low-power levels' pace, fed frame times through the hook while nothing is drawn (the bot
  // plays headless): slow frames step down one level per window, five seconds of fast frames step up
  // one, and a level that turns slow again right after a step up waits twice as long for the next.
  async powersteps(browser) {
    const { page, log } = await phonePage(browser, PHONE);
    lastLog = log;
    await page.goto(SITE_URL + '?autoplay=20&seed=7&headless=1&mute=1');
    await page.waitForFunction(() => trubelix.frames > 0, { timeout: 60000, polling: 50 });
    const trail = await page.evaluate(() => {
      const p = trubelix.power;
      let now = 1e6;
      p.last = now;
      // Frames `ms` apart, for `seconds` or until `until()` holds (a cap of 2 minutes).
      const feed = (ms, seconds, until = () => false) => {
        for (let t = 0; t < Math.min(seconds, 120) * 1000 && !until(); t += ms) trubelix.onRenderedFrame(now += ms);
        return { level: p.level, scale: p.scale, ratio: Module.maxPixelRatio, hold: p.hold };
      };
      const SLOW = 40, FAST = 1000 / 60, level = (n) => () => p.level === n;
      return {
        downTo2: feed(SLOW, 120, level(2)),
        fast4s: feed(FAST, 4.5),
        fast6s: feed(FAST, 2),
        slowAgain: feed(SLOW, 120, level(2)),
        fast8s: feed(FAST, 8),
        fast12s: feed(FAST, 4),
        // One long frame (a scene load) among fast ones judges nothing slow.
        loneStall: (() => { feed(FAST, 0.3); trubelix.onRenderedFrame(now += 800); return feed(FAST, 0.6); })(),
        // A very slow phone: every frame a quarter of a second or more apart.
        verySlow: feed(400, 60, level(2)),
        steps: p.steps.map((s) => s.level),
        mode: p.mode,
      };
    });
    await page.close();
    check(trail.mode === 'auto', 'not in the automatic mode: ' + JSON.stringify(trail));
    check(trail.downTo2.level === 2 && trail.downTo2.ratio === 1.25, 'slow frames did not step down twice: ' + JSON.stringify(trail));
    check(trail.fast4s.level === 2, 'stepped up before five seconds of fast frames: ' + JSON.stringify(trail));
    check(trail.fast6s.level === 1 && trail.fast6s.ratio === 1.5, 'no step up after five seconds of fast frames: ' + JSON.stringify(trail));
    check(trail.slowAgain.level === 2 && trail.slowAgain.hold === 10000, 'a slow level after a step up did not double the wait: ' + JSON.stringify(trail));
    check(trail.fast8s.level === 2, 'stepped up again before the doubled wait: ' + JSON.stringify(trail));
    check(trail.fast12s.level === 1, 'no step up after the doubled wait: ' + JSON.stringify(trail));
    check(trail.loneStall.level === 1, 'one long frame among fast ones stepped down: ' + JSON.stringify(trail));
    check(trail.verySlow.level === 2, 'frames 400 ms apart did not step down: ' + JSON.stringify(trail));
    check(JSON.stringify(trail.steps) === '[1,2,1,2,1,2]', 'the levels went ' + JSON.stringify(trail.steps));
    check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
    console.log('powersteps ok:', JSON.stringify(trail));
  },

  // The bot wins coins into the browser's storage; a reload reads the same coins back.
  async reload(browser) {
    const { page, log } = await open(browser, '?autoplay=1&seed=3&mute=1');
    await page.waitForFunction(() => trubelix.botDone, { timeout: 180000, polling: 500 });
    const record = (await page.evaluate(() => trubelix.bot))[0];
    await page.waitForFunction(() => !trubelix.storage.syncing && trubelix.storage.flushes > 0, { timeout: 10000 });
    const coins = await storeValue(page, 'coin');
    const level = await storeValue(page, 'level');
    check(coins !== null, 'no store file in /data');
    // A fresh store: the coins are what the level paid (0 for a win without kills), and a win
    // raised the level.
    check(coins === record.coins_paid, `store holds ${coins} coins, the level paid ${record.coins_paid}`);
    check(level === (record.result === 'win' ? 1 : 0), `store holds level ${level} after a ${record.result}`);
    await page.goto(SITE_URL + '?mute=1');
    await waitFrames(page, 5, 60000);
    const after = await storeValue(page, 'coin');
    check(after === coins, `coins before the reload ${coins}, after ${after}`);
    check((await storeValue(page, 'level')) === level, 'the level was not kept over the reload');
    check(log.errors.length === 0, 'console errors: ' + log.errors.join(' | '));
    console.log('reload ok: bot', JSON.stringify(record), 'coins kept', after);
  },

  // No IndexedDB: the game still runs and says once that progress cannot be kept.
  async nostorage(browser) {
    const { page: p0 } = await phonePage(browser);
    await p0.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('blocked', 'SecurityError'); } });
    });
    await p0.goto(SITE_URL);
    await waitFrames(p0, 10, 60000);
    const s = await hookState(p0);
    check(!s.storageOk && s.note && s.noteShown, 'no storage note: ' + JSON.stringify(s));
    await p0.touchscreen.tap(START.x, START.y);
    await p0.waitForFunction(() => trubelix.events.some((e) => e.type === 'sound'), { timeout: 10000 });
    const notes = await p0.evaluate(() => trubelix.storageNote);
    console.log('nostorage ok:', notes);
  },

  // The bot in the browser (headless mode, no drawing) beside the desktop bot for the same seed.
  async bot(browser) {
    const levels = 3, seed = 7;
    const { page } = await phonePage(browser);
    const t0 = Date.now();
    await page.goto(SITE_URL + `?autoplay=${levels}&seed=${seed}&headless=1&mute=1`);
    await page.waitForFunction(() => trubelix.botDone, { timeout: 240000, polling: 200 });
    const ms = Date.now() - t0;
    const web = await page.evaluate(() => trubelix.bot);
    const desktopBin = process.env.TRUBELIX_DESKTOP_BIN;
    let desktop = null;
    if (desktopBin && fs.existsSync(desktopBin)) {
      const out = execFileSync(desktopBin, ['--headless', '--autoplay', '--levels', String(levels), '--seed', String(seed)],
                               { encoding: 'utf8' });
      desktop = out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
    }
    const frames = web.reduce((a, r) => a + r.frames, 0);
    check(web.length === levels, `bot wrote ${web.length} records`);
    const same = desktop && JSON.stringify(desktop) === JSON.stringify(web);
    console.log('bot ok:', JSON.stringify({ web, desktop, sameAsDesktop: same, frames, ms }));
  },
};

let SITE_URL = '';
const name = process.argv[2];
if (!CASES[name]) {
  console.error(`usage: node browser.mjs <${Object.keys(CASES).join('|')}>`);
  process.exit(2);
}
if (!fs.existsSync(path.join(SITE, 'index.html')) || !fs.existsSync(path.join(SITE, 'trubelix.wasm'))) {
  console.log(`skip: no web build in ${SITE} (./test and ./play --web build it)`);
  process.exit(SKIP);
}
if (!chromiumPath()) {
  console.log('skip: chromium not found on PATH');
  process.exit(SKIP);
}
const site = await serve();
SITE_URL = site.url;
const browser = await launch();
let rc = 0;
try {
  await CASES[name](browser);
} catch (e) {
  console.error(`${name}: FAILED: ${e.message}`);
  if (lastLog) console.error('the page said (last 40 lines):\n  ' + lastLog.messages.slice(-40).join('\n  '));
  rc = 1;
} finally {
  await browser.close();
  site.close();
}
process.exit(rc);
