// What the browser checks share: the site served by Python on 127.0.0.1,
// headless Chromium with a profile of its own, the runner (torvak-sim) whose
// shots and replays the page is held to, and the page's tabs, keys, touches
// and pictures. Each file of checks (*.test.mjs) is one area; node's own test
// runner runs them (./test web):
//   node --test tests/web/
// The site, the runner and the data are build-web/site, build/torvak-sim and
// data/ of this clone, or TORVAK_WEB_SITE, TORVAK_SIM and TORVAK_DATA. With
// TORVAK_WEB_SHOTS set to a folder, screenshots of each phone layout during
// play, and of the records after the game with keys, go there.
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const site = path.resolve(process.env.TORVAK_WEB_SITE || path.join(root, 'build-web', 'site'));
export const sim = path.resolve(process.env.TORVAK_SIM || path.join(root, 'build', 'torvak-sim'));
export const data = path.resolve(process.env.TORVAK_DATA || path.join(root, 'data'));
export const width = 640, height = 240;
export const seed = 7;
// Long enough for enemies, arrows and the HUD's text to be on the field.
export const comparedFrames = [1, 180, 400];
// Z is held from the first frames on to this one.
export const strikeFrame = 180;
// The giant stands at the left edge; its strikes stay in this box.
export const giantBox = { left: 0, top: 0, right: 200, bottom: height };

// A check of the test that runs now, as a test of its own that names what it
// found; a file's tests run one after another.
let current = null;
export function check(ok, what) {
  return current.test(what, () => assert.ok(ok, what));
}

export const checkNoError = (errors) =>
  check(errors.length === 0, `no console error${errors.length ? ': ' + errors.join('; ') : ''}`);

// The runner's shot of a frame with the seed and no keys, made once: the
// page's frames are held to it (frames.test.mjs), and the checks of what a
// key, a touch or a gamepad changes compare with it.
const stills = new Map();
export function runnerStill(frame) {
  if (!stills.has(frame)) stills.set(frame, simShot(frame));
  return stills.get(frame);
}

// The steps of a file, in their order, sharing one browser, its profile
// (the records, the service worker) and one server; what a step leaves for
// the next is kept on the run (the game with keys, for the replays).
export function steps(...list) {
  stepsOn(serve, list);
}
// The same, with the site served by the real board (boardServe).
export function boardSteps(...list) {
  stepsOn(boardServe, list);
}
function stepsOn(server, list) {
  const run = {};
  before(async () => Object.assign(run, await startBrowser(server)));
  after(() => stopBrowser(run));
  for (const step of list) {
    test(step.name, async (t) => {
      current = t;
      await step(run);
    });
  }
}

async function startBrowser(serveSite) {
  const { server, url, stop } = await serveSite();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'torvak-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    // The window's own size, which full screen changes, not a fixed viewport.
    defaultViewport: null,
    args: ['--no-sandbox', '--disable-gpu', '--use-gl=swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--window-size=1280,800', '--screen-info={1600x900}'],
  });
  return { browser, url, server, profile, stop };
}

async function stopBrowser({ browser, server, profile, stop }) {
  if (browser) await browser.close();
  if (stop) await stop();
  else if (server) server.kill();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page's network cut or restored. Puppeteer's own switch also asks the
// page's workers, which refuse it; the page's setting holds for them anyway.
export const offlineSessions = new WeakMap();
export async function setOffline(page, offline) {
  if (!offlineSessions.has(page)) {
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    offlineSessions.set(page, session);
  }
  await offlineSessions.get(page).send('Network.emulateNetworkConditions',
    { offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
}

// An 8-bit RGB PNG (as the runner writes them) to RGB bytes.
export function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, w = 0, h = 0;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      w = body.readUInt32BE(0);
      h = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(`${file}: not 8-bit RGB`);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = w * 3, out = Buffer.alloc(stride * h);
  for (let y = 0; y < h; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? out[y * stride + x - 3] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? out[(y - 1) * stride + x - 3] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width: w, height: h, rgb: out };
}

// Runs the runner with its shot of frame `when` (N, or eN for the epitaph):
// its exit status, what it said, and the shot's RGB (null if none). A replay's
// text, if given, goes in through --replay.
export function runSim(args, when, replay) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvak-web-'));
  const shot = path.join(dir, 'shot.png');
  const input = [];
  if (replay !== undefined) {
    fs.writeFileSync(path.join(dir, 'game.replay'), replay);
    input.push('--replay', path.join(dir, 'game.replay'));
  }
  let status = 0, said = '';
  try {
    execFileSync(sim, ['--data', data, ...input, ...args, '--shot', `${when}:${shot}`],
      { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (error) {
    status = error.status;
    said = String(error.stderr);
  }
  const rgb = fs.existsSync(shot) ? readPng(shot).rgb : null;
  fs.rmSync(dir, { recursive: true });
  return { status, said, rgb };
}

export function simShot(frame) {
  const run = runSim(['--seed', String(seed), '--frames', String(frame)], frame);
  if (run.status !== 0 || !run.rgb) throw new Error(`torvak-sim: exit ${run.status}: ${run.said}`);
  return run.rgb;
}

// Pixels that differ between two RGB pictures, within a box.
export function differing(a, b, box = { left: 0, top: 0, right: width, bottom: height }) {
  const found = [];
  for (let y = box.top; y < box.bottom; y++) {
    for (let x = box.left; x < box.right; x++) {
      const i = (y * width + x) * 3;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) found.push([x, y]);
    }
  }
  return found;
}

// Serves the site with Python's own static server on the loopback only.
export function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
      '--directory', site], { stdio: ['ignore', 'pipe', 'ignore'] });
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({ server, url: `http://127.0.0.1:${port[1]}/` });
    });
    server.on('exit', () => reject(new Error('the web server stopped')));
    setTimeout(() => reject(new Error('the web server did not start')), 20000);
  });
}

// The site served by the real board on the loopback (torvak-board --site),
// with a SQLite database of its own in a folder removed when it stops.
export const boardServer = path.resolve(process.env.TORVAK_BOARD ||
  path.join(root, 'build', 'board', 'torvak-board'));
export function boardServe() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvak-web-board-'));
  return new Promise((resolve, reject) => {
    const server = spawn(boardServer, ['--listen', '127.0.0.1:0', '--database',
      `sqlite:${path.join(dir, 'board.sqlite')}`, '--site', site, '--data', data, '--verifiers', '2'],
    { stdio: ['ignore', 'ignore', 'pipe'] });
    let said = '';
    const stop = () => new Promise((done) => {
      server.once('exit', () => {
        fs.rmSync(dir, { recursive: true, force: true });
        done();
      });
      server.kill('SIGTERM');
    });
    server.stderr.on('data', (chunk) => {
      said += chunk;
      const port = /listening on 127\.0\.0\.1:(\d+)/.exec(said);
      if (port) resolve({ server, url: `http://127.0.0.1:${port[1]}/`, stop });
    });
    server.on('exit', (status) => reject(new Error(`torvak-board stopped (${status}): ${said}`)));
    setTimeout(() => reject(new Error(`torvak-board did not start: ${said}`)), 20000);
  });
}

// A new tab, counting the game's frames. Chromium now and then drops the driver's session while a
// service worker of the site comes or goes, and refuses that one call; the
// next is taken.
export async function newPage(browser) {
  let page;
  try {
    page = await browser.newPage();
  } catch (error) {
    if (!/Session with given id not found/.test(error.message)) throw error;
    console.log(`     (a new tab was refused: ${error.message}; asked again)`);
    await pause(1000);
    page = await browser.newPage();
  }
  // The checks follow the frames the game presents (Module.torvakFrame).
  await page.evaluateOnNewDocument(() => { window.torvakCountFrames = true; });
  return page;
}

export async function open(browser, url, { viewport, beforeStart } = {}) {
  const page = await newPage(browser);
  if (viewport) await page.setViewport(viewport);
  if (beforeStart) await page.evaluateOnNewDocument(beforeStart);
  const errors = [];
  // A site without a board answers the page's look for one with 404.
  const boardLook = (where) => new URL(where, url).pathname === '/api/v1/health';
  page.on('console', (message) => {
    if (message.type() === 'error' && boardLook(message.location().url || '')) return;
    // A text that needs a glyph the page's font lacks says so.
    if (message.type() === 'error' || /has no glyph/.test(message.text())) {
      errors.push(`console: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => errors.push(`page: ${error.message}`));
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  // The page loads nothing from anywhere but its own folder.
  const home = new URL('.', url).href;
  page.on('request', (request) => {
    const where = request.url();
    if (!where.startsWith(home) && !/^(data|about|blob):/.test(where)) {
      errors.push(`request outside the site: ${where}`);
    }
  });
  page.on('response', (response) => {
    if (response.status() === 404 && boardLook(response.url())) return;
    if (response.status() >= 400) errors.push(`${response.status()}: ${response.url()}`);
  });
  // Navigated by a script of the page, not by the driver: Chromium takes a
  // driver's navigation for the player's own and lets sound start at once.
  await page.goto('about:blank');
  const cdp = await page.createCDPSession();
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }),
    quietly(cdp, `window.location.href = ${JSON.stringify(url)}`)]);
  return { page, errors, cdp };
}

// Evaluates in the page without the player's gesture that puppeteer's own
// evaluate carries, which would let sound start.
export async function quietly(cdp, expression) {
  const { result, exceptionDetails } = await cdp.send('Runtime.evaluate',
    { expression, returnByValue: true, userGesture: false });
  if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
  return result.value;
}

export async function quietlyUntil(cdp, expression, timeout = 120000) {
  const start = Date.now();
  while (!(await quietly(cdp, expression))) {
    if (Date.now() - start > timeout) throw new Error(`waited ${timeout} ms for ${expression}`);
    await pause(50);
  }
}

// The picture as RGB bytes: as the game's worker reads back what it drew on
// the canvas's OffscreenCanvas, or, with onPage, from the page's own canvas
// (where the worker posts its pictures to the page).
export async function canvasRgb(page, { onPage = false } = {}) {
  const base64 = await page.evaluate(async (fromPage) => {
    const rgba = fromPage
      ? document.getElementById('canvas').getContext('2d').getImageData(0, 0, 640, 240).data
      : (await Module.torvakReadPicture()).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) {
      text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    return btoa(text);
  }, onPage);
  return Buffer.from(base64, 'base64');
}

// Whether a test in the page comes true within the time.
export async function comesTrue(page, test, timeout = 10000) {
  try {
    await until(page, test, undefined, timeout);
    return true;
  } catch (e) {
    return false;
  }
}

// The canvas's size on screen against the largest whole-step size with the
// aspect kept that the page's room allows.
export const canvasFit = (page) => page.evaluate(() => {
  const shown = document.getElementById('canvas').getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const room = [window.innerWidth * ratio, window.innerHeight * ratio];
  const steps = Math.floor(Math.min(room[0] / 640, room[1] / 240));
  return { shown: [shown.width * ratio, shown.height * ratio], best: [640 * steps, 240 * steps] };
});

// Phones as Chromium emulates them: touch, a mobile viewport, three device
// pixels to a CSS pixel.
export const phones = [
  { name: 'landscape', viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true, isLandscape: true } },
  { name: 'portrait', viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true, isLandscape: false } },
];
export const touchKeys = ['Z', 'X', 'C', 'V'];

// The boxes of the touch controls and of the canvas, in CSS pixels.
export const layoutOf = (page) => page.evaluate(() => {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  };
  const controls = Array.from(document.querySelectorAll('[data-torvak-key]')).map((element) =>
    ({ key: element.dataset.torvakKey, shown: element.getClientRects().length > 0, ...box(element) }));
  const canvas = document.getElementById('canvas');
  const style = getComputedStyle(canvas);
  return { controls, canvas: box(canvas), view: { left: 0, top: 0, right: innerWidth, bottom: innerHeight },
    frame: [style.paddingLeft, style.paddingTop, style.borderLeftWidth, style.borderTopWidth] };
});
export const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
export const inside = (a, b) => a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
export const controlsShown = async (page) => (await layoutOf(page)).controls.filter((c) => c.shown).length;

// Fingers on the touch screen: each held control's key, or a point. Chromium
// presses and lifts the points that come and go between two events.
export async function touch(page, cdp, keys, point) {
  const { controls } = await layoutOf(page);
  const touchPoints = keys.map((key) => {
    const c = controls.find((control) => control.key === key);
    return { x: (c.left + c.right) / 2, y: (c.top + c.bottom) / 2, id: touchKeys.indexOf(key) };
  });
  if (point) touchPoints.push({ x: point[0], y: point[1], id: 9 });
  const before = touch.held.get(page) || 0;
  const type = touchPoints.length === 0 ? 'touchEnd' : touchPoints.length > before ? 'touchStart'
    : 'touchMove';
  touch.held.set(page, touchPoints.length);
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
}
touch.held = new Map();

// A tap on the middle of the canvas.
export async function tapCanvas(page, cdp) {
  const { canvas } = await layoutOf(page);
  await touch(page, cdp, [], [(canvas.left + canvas.right) / 2, (canvas.top + canvas.bottom) / 2]);
  await touch(page, cdp, []);
}

// A gamepad put in place of the browser's before the page starts, and
// announced once the page has loaded, as the browser does at a pad's first
// press: the standard layout, its south button held while window.padSouth
// is true, and any button whose number is in window.padHeld.
export function fakeGamepad() {
  window.addEventListener('load', () => window.dispatchEvent(new Event('gamepadconnected')));
  window.padSouth = false;
  window.padHeld = [];
  const started = performance.now();
  navigator.getGamepads = () => [{
    id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
    timestamp: performance.now() - started, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, (_, i) => {
      const pressed = (i === 0 && window.padSouth) || window.padHeld.includes(i);
      return { pressed, touched: pressed, value: pressed ? 1 : 0 };
    }),
  }];
}

// Frames a second the game presents, over a few seconds once it runs.
export async function framesPerSecond(page, seconds = 8) {
  await until(page, () => window.Module && Module.torvakFrame >= 60);
  const from = [await frameOf(page), Date.now()];
  await pause(seconds * 1000);
  return (await frameOf(page) - from[0]) * 1000 / (Date.now() - from[1]);
}

// Every file of the site, as it is and gzipped; not the precompressed copies.
export function siteSize() {
  const rows = fs.readdirSync(site, { recursive: true }).sort()
    .filter((name) => !/\.(gz|br)$/.test(name) && fs.statSync(path.join(site, name)).isFile())
    .map((name) => {
      const bytes = fs.readFileSync(path.join(site, name));
      return [name, bytes.length, zlib.gzipSync(bytes, { level: 9 }).length];
    });
  rows.push(['total', rows.reduce((a, r) => a + r[1], 0), rows.reduce((a, r) => a + r[2], 0)]);
  return rows;
}

export const frameOf = (page) => page.evaluate(() => (window.Module && Module.torvakFrame) || 0);
export const until = (page, test, arg, timeout = 120000) =>
  page.waitForFunction(test, { timeout, polling: 50 }, arg);
// Holds each key in turn for that many of the game's frames.
export async function holdInTurn(page, keys, frames = 120) {
  for (const key of keys) {
    const from = await frameOf(page);
    await page.keyboard.down(key);
    await until(page, ([f, n]) => Module.torvakFrame >= f + n, [from, frames]);
    await page.keyboard.up(key);
  }
}

// The rows of a panel's records table: whether marked, and each cell's text.
export const tableRows = (page, panel) => page.$$eval(`#${panel} tbody tr`, (rows) => rows.map((row) =>
  ({ marked: row.classList.contains('this-game'), cells: Array.from(row.cells, (c) => c.textContent) })));
// The row of a game, found by its kills and frames.
export const gameRow = (rows, outcome) =>
  rows.findIndex((row) => row.cells[3] === outcome.kills && row.cells[4] === outcome.frames);
export const panelShown = (page, panel) => until(page, (id) => {
  const element = document.getElementById(id);
  return !element.hidden && ['shown', 'refused'].includes(element.dataset.state);
}, panel, 30000);

// What a click makes the browser download: the file's name and text.
export async function downloaded(browser, click) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvak-download-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  await click();
  let names = [];
  for (const start = Date.now(); !names.length && Date.now() - start < 20000; await pause(100)) {
    names = fs.readdirSync(dir).filter((name) => !name.endsWith('.crdownload'));
  }
  await pause(200);
  const file = names.length ? { name: names[0], text: fs.readFileSync(path.join(dir, names[0]), 'utf8') }
    : null;
  fs.rmSync(dir, { recursive: true });
  await session.detach();
  return file;
}

// A game's outcome line, as the records show it.
export function outcomeOf(replay) {
  const found = /^outcome frames (\d+) epitaph (\d+) kills (\d+)/m.exec(replay);
  return found && { line: found[0], frames: found[1], epitaph: found[2], kills: found[3],
    days: String(Math.floor(found[1] / 1530)) };
}

// Frames keep coming, or stand still, over half a second.
export async function framesMove(page) {
  const from = await frameOf(page);
  await pause(500);
  return await frameOf(page) > from;
}

// A replay the desktop game recorded that reaches its epitaph, from the
// fixtures; without one, the page's own recording of the game with keys.
export function desktopReplay(pageReplay) {
  const dir = path.join(root, 'tests', 'fixtures', 'replays', 'recorded');
  const names = fs.existsSync(dir) ? fs.readdirSync(dir).sort() : [];
  for (const name of names.filter((n) => n.endsWith('.torvak-replay'))) {
    const text = fs.readFileSync(path.join(dir, name), 'utf8');
    const outcome = outcomeOf(text);
    if (outcome && outcome.epitaph > 0 && /^ended by key$/m.test(text) &&
      runSim([], `e${outcome.epitaph}`, text).status === 0) {
      return { text, from: `the desktop recorded (${name})` };
    }
  }
  return { text: pageReplay, from: 'the page recorded (no desktop recording among the fixtures)' };
}

// IndexedDB failing as a full storage does: every record added is refused.
export function refuseStorage() {
  IDBObjectStore.prototype.add = function () {
    throw new DOMException('The storage is full', 'QuotaExceededError');
  };
}

// A tap on the middle of an element.
export async function tapElement(page, cdp, selector) {
  const box = await page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return [(r.left + r.right) / 2, (r.top + r.bottom) / 2];
  });
  await touch(page, cdp, [], box);
  await touch(page, cdp, []);
}
