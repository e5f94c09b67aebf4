// Shared pieces of the browser tests: a static server for build/web, Debian's Chromium through
// puppeteer-core, a phone page with the game loaded, and pixel statistics of screenshots.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

export const SITE = process.env.TRUBELIX_WEB_SITE || path.resolve(import.meta.dirname, '../../build/web');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.css': 'text/css',
};

/// Serves `root` on 127.0.0.1 at a free port. Only files inside root; no listings.
export function serve(root = SITE) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    if (!file.startsWith(path.resolve(root) + path.sep)) { res.writeHead(403).end(); return; }
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404).end('not found'); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-cache' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    resolve({ server, url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
  }));
}

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch { /* next */ }
    }
  }
  return null;
}

/// Debian's Chromium, headless, WebGL 2 on SwiftShader. No sandbox only when running as root
/// (Chromium refuses to start as root with it).
export async function launch(extraArgs = []) {
  const executablePath = chromiumPath();
  if (!executablePath) throw new Error('chromium not found on PATH (scripts/deps.sh installs it)');
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  args.push(...extraArgs);
  return puppeteer.launch({ executablePath, headless: true, args, protocolTimeout: 240000 });
}

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const SMALL_PHONE = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

/// A new page emulating the phone, collecting console messages and page errors.
export async function phonePage(browser, viewport = PHONE) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const log = { errors: [], messages: [] };
  page.on('console', (m) => {
    log.messages.push(`${m.type()}: ${m.text()}`);
    if (m.type() === 'error') log.errors.push(m.text());
  });
  page.on('pageerror', (e) => log.errors.push(String(e)));
  page.on('requestfailed', (r) => log.errors.push(`request failed: ${r.url()}`));
  // Headless Chromium's emulated full screen leaves its touch regions stale (the next touch is not
  // cancelable) until the viewport is set again, which a phone's own full screen does.
  // Each switch is counted, and so is each reset done, so a test can wait for the two to agree
  // (touchSettled) before its next touch.
  await page.exposeFunction('trubelixTestFullscreen', async () => {
    await page.setViewport(page.viewport());
    await page.evaluate(() => { window.trubelixViewportResets = (window.trubelixViewportResets || 0) + 1; }).catch(() => {});
  });
  await page.evaluateOnNewDocument(() => {
    window.trubelixFullscreenChanges = 0;
    window.trubelixViewportResets = 0;
    document.addEventListener('fullscreenchange', () => {
      window.trubelixFullscreenChanges++;
      window.trubelixTestFullscreen();
    });
  });
  return { page, log };
}

/// Waits until every full-screen switch so far has had its viewport reset, so the next touch is
/// cancelable again; with `fullscreen`, also until the page is in full screen (the first tap asks).
export async function touchSettled(page, { fullscreen = false, timeout = 15000 } = {}) {
  await page.waitForFunction((fs) => (!fs || !!document.fullscreenElement) &&
                                     window.trubelixViewportResets === window.trubelixFullscreenChanges,
                             { timeout, polling: 50 }, fullscreen);
}

/// Waits until the page's hook reports `frames` rendered frames.
export async function waitFrames(page, frames, timeout = 60000) {
  await page.waitForFunction((n) => window.trubelix && window.trubelix.renderedFrames >= n, { timeout, polling: 50 }, frames);
}

/// Mean and standard deviation of the RGB values of a PNG screenshot (decoded in the page), of the
/// whole page or of `clip` ({x, y, width, height} in CSS pixels).
export async function pixelStats(page, clip = undefined) {
  const png = await page.screenshot({ encoding: 'base64', clip });
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let n = 0, sum = 0, sq = 0;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4 * 7) {
      const v = (d[i] + d[i + 1] + d[i + 2]) / 3;
      sum += v; sq += v * v; n++;
      colours.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | (d[i + 2] >> 4));
    }
    const mean = sum / n;
    return { width: c.width, height: c.height, mean, stddev: Math.sqrt(Math.max(0, sq / n - mean * mean)), colours: colours.size };
  }, png);
}

export function git(args) {
  return execFileSync('git', args, { encoding: 'utf8' }).trim();
}
