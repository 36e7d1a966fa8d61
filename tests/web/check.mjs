// Plays the browser build in headless Chromium: the page loads without a
// console error, and nothing from outside its folder, and moves; sound starts
// after a click; Alt+Enter and F11 switch full screen; holding Z makes the
// giant strike; with a fixed seed and no keys a frame is pixel-identical to
// the runner's shot of the same frame; a whole game played with keys in the
// page, recorded there, replays in the runner with every checksum matched, and
// its last frame, the epitaph, is the runner's; a key then ends the game with
// the epitaph left on screen. After it: the records table with the game
// marked, play again by a key, the game held while the window is away or a
// panel is open, the game's replay downloaded from the records and replayed by
// the runner, the records after a reload and offline, an unreadable record
// set aside. Replays opened through the file input: a real game's shown to its
// epitaph as the runner shows it, a changed one's frame and a malformed one's
// line said, the records untouched.
// On an emulated phone, in landscape and in portrait: the touch controls show
// only there, beside or under the picture and never over it; holding them is
// holding their keys, several at once; a game played by touch alone to its
// epitaph replays in the runner; then play again and the records by touch,
// and in portrait a storage that refuses the game says so and keeps the
// earlier records. A gamepad's south button strikes and hides
// the touch controls. The manifest loads, the site plays offline after one
// visit, every text drawn has its glyphs in the cut-down font, and the site's
// gzipped size and the frame rates at 4x CPU throttling are printed.
//   node check.mjs SITE_DIR TORVAK_SIM DATA_DIR
// With TORVAK_WEB_SHOTS set to a folder, screenshots of each phone layout
// during play, and of the records after the game with keys, go there.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [site, sim, data] = process.argv.slice(2).map((p) => path.resolve(p));
const width = 640, height = 240;
const seed = 7;
// Long enough for enemies, arrows and the HUD's text to be on the field.
const comparedFrames = [1, 180, 400];
// Z is held from the first frames on to this one.
const strikeFrame = 180;
// The giant stands at the left edge; its strikes stay in this box.
const giantBox = { left: 0, top: 0, right: 200, bottom: height };

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

const checkNoError = (errors) =>
  check(errors.length === 0, `no console error${errors.length ? ': ' + errors.join('; ') : ''}`);

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page's network cut or restored. Puppeteer's own switch also asks the
// page's workers, which refuse it; the page's setting holds for them anyway.
const offlineSessions = new WeakMap();
async function setOffline(page, offline) {
  if (!offlineSessions.has(page)) {
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    offlineSessions.set(page, session);
  }
  await offlineSessions.get(page).send('Network.emulateNetworkConditions',
    { offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
}

// An 8-bit RGB PNG (as the runner writes them) to RGB bytes.
function readPng(file) {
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
function runSim(args, when, replay) {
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

function simShot(frame) {
  const run = runSim(['--seed', String(seed), '--frames', String(frame)], frame);
  if (run.status !== 0 || !run.rgb) throw new Error(`torvak-sim: exit ${run.status}: ${run.said}`);
  return run.rgb;
}

// Pixels that differ between two RGB pictures, within a box.
function differing(a, b, box = { left: 0, top: 0, right: width, bottom: height }) {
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
function serve() {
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

// A new tab, counting the game's frames. Chromium now and then drops the driver's session while a
// service worker of the site comes or goes, and refuses that one call; the
// next is taken.
async function newPage(browser) {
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

async function open(browser, url, { viewport, beforeStart } = {}) {
  const page = await newPage(browser);
  if (viewport) await page.setViewport(viewport);
  if (beforeStart) await page.evaluateOnNewDocument(beforeStart);
  const errors = [];
  page.on('console', (message) => {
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
async function quietly(cdp, expression) {
  const { result, exceptionDetails } = await cdp.send('Runtime.evaluate',
    { expression, returnByValue: true, userGesture: false });
  if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
  return result.value;
}

async function quietlyUntil(cdp, expression, timeout = 120000) {
  const start = Date.now();
  while (!(await quietly(cdp, expression))) {
    if (Date.now() - start > timeout) throw new Error(`waited ${timeout} ms for ${expression}`);
    await pause(50);
  }
}

// The picture as RGB bytes: as the game's worker reads back what it drew on
// the canvas's OffscreenCanvas, or, with onPage, from the page's own canvas
// (where the worker posts its pictures to the page).
async function canvasRgb(page, { onPage = false } = {}) {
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
async function comesTrue(page, test, timeout = 10000) {
  try {
    await until(page, test, undefined, timeout);
    return true;
  } catch (e) {
    return false;
  }
}

// The canvas's size on screen against the largest whole-step size with the
// aspect kept that the page's room allows.
const canvasFit = (page) => page.evaluate(() => {
  const shown = document.getElementById('canvas').getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const room = [window.innerWidth * ratio, window.innerHeight * ratio];
  const steps = Math.floor(Math.min(room[0] / 640, room[1] / 240));
  return { shown: [shown.width * ratio, shown.height * ratio], best: [640 * steps, 240 * steps] };
});

// Phones as Chromium emulates them: touch, a mobile viewport, three device
// pixels to a CSS pixel.
const phones = [
  { name: 'landscape', viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true, isLandscape: true } },
  { name: 'portrait', viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true, isLandscape: false } },
];
const touchKeys = ['Z', 'X', 'C', 'V'];

// The boxes of the touch controls and of the canvas, in CSS pixels.
const layoutOf = (page) => page.evaluate(() => {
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
const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const inside = (a, b) => a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
const controlsShown = async (page) => (await layoutOf(page)).controls.filter((c) => c.shown).length;

// Fingers on the touch screen: each held control's key, or a point. Chromium
// presses and lifts the points that come and go between two events.
async function touch(page, cdp, keys, point) {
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
async function tapCanvas(page, cdp) {
  const { canvas } = await layoutOf(page);
  await touch(page, cdp, [], [(canvas.left + canvas.right) / 2, (canvas.top + canvas.bottom) / 2]);
  await touch(page, cdp, []);
}

// A gamepad put in place of the browser's before the page starts, and
// announced once the page has loaded, as the browser does at a pad's first
// press: the standard layout, its south button held while window.padSouth
// is true, and any button whose number is in window.padHeld.
function fakeGamepad() {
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
async function framesPerSecond(page, seconds = 8) {
  await until(page, () => window.Module && Module.torvakFrame >= 60);
  const from = [await frameOf(page), Date.now()];
  await pause(seconds * 1000);
  return (await frameOf(page) - from[0]) * 1000 / (Date.now() - from[1]);
}

// Every file of the site, as it is and gzipped; not the precompressed copies.
function siteSize() {
  const rows = fs.readdirSync(site, { recursive: true }).sort()
    .filter((name) => !/\.(gz|br)$/.test(name) && fs.statSync(path.join(site, name)).isFile())
    .map((name) => {
      const bytes = fs.readFileSync(path.join(site, name));
      return [name, bytes.length, zlib.gzipSync(bytes, { level: 9 }).length];
    });
  rows.push(['total', rows.reduce((a, r) => a + r[1], 0), rows.reduce((a, r) => a + r[2], 0)]);
  return rows;
}

const frameOf = (page) => page.evaluate(() => (window.Module && Module.torvakFrame) || 0);
const until = (page, test, arg, timeout = 120000) =>
  page.waitForFunction(test, { timeout, polling: 50 }, arg);

// The rows of a panel's records table: whether marked, and each cell's text.
const tableRows = (page, panel) => page.$$eval(`#${panel} tbody tr`, (rows) => rows.map((row) =>
  ({ marked: row.classList.contains('this-game'), cells: Array.from(row.cells, (c) => c.textContent) })));
// The row of a game, found by its kills and frames.
const gameRow = (rows, outcome) =>
  rows.findIndex((row) => row.cells[3] === outcome.kills && row.cells[4] === outcome.frames);
const panelShown = (page, panel) => until(page, (id) => {
  const element = document.getElementById(id);
  return !element.hidden && ['shown', 'refused'].includes(element.dataset.state);
}, panel, 30000);

// What a click makes the browser download: the file's name and text.
async function downloaded(browser, click) {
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
function outcomeOf(replay) {
  const found = /^outcome frames (\d+) epitaph (\d+) kills (\d+)/m.exec(replay);
  return found && { line: found[0], frames: found[1], epitaph: found[2], kills: found[3],
    days: String(Math.floor(found[1] / 1530)) };
}

// Frames keep coming, or stand still, over half a second.
async function framesMove(page) {
  const from = await frameOf(page);
  await pause(500);
  return await frameOf(page) > from;
}

// Plain play: it loads, runs and moves; sound waits for a click.
async function plainPlay({ browser, url }) {
  const { page, errors, cdp } = await open(browser, url);
  await quietlyUntil(cdp, 'window.Module && Module.torvakFrame >= 30');
  // The page makes its audio context at the first click; the kit's device
  // waits for it.
  const silent = await quietly(cdp, `[Module.torvakAudio ?
    Module.torvakAudio.context.state : 'none', !document.getElementById('start').hidden]`);
  check(silent[0] === 'none', `no sound before a click (audio context: ${silent[0]})`);
  check(silent[1], '"click to start" shows before any click');
  const size = await page.$eval('#canvas', (c) => [c.width, c.height]);
  check(size[0] === width && size[1] === height, `canvas backing is 640 x 240 (${size})`);
  const before = await canvasRgb(page);
  const frameBefore = await frameOf(page);
  await until(page, (f) => Module.torvakFrame >= f + 20, frameBefore);
  const after = await canvasRgb(page);
  check(differing(before, after).length > 0,
    `the canvas changes from frame ${frameBefore} to ${await frameOf(page)}`);
  const box = await page.$eval('#canvas', (c) => {
    const r = c.getBoundingClientRect();
    return [r.x + r.width / 2, r.y + r.height / 2];
  });
  await page.mouse.click(box[0], box[1]);
  const running = await comesTrue(page, () => Module.torvakAudio &&
    Module.torvakAudio.context.state === 'running');
  // What the kit hands Web Audio, listened to beside the speakers: the music.
  const loudest = !running ? 0 : await page.evaluate(() => new Promise((resolve) => {
    const context = Module.torvakAudio.context;
    const analyser = context.createAnalyser();
    Module.torvakAudio.out.connect(analyser);
    const samples = new Float32Array(analyser.fftSize);
    const start = performance.now();
    let peak = 0;
    (function listen() {
      analyser.getFloatTimeDomainData(samples);
      for (const v of samples) peak = Math.max(peak, Math.abs(v));
      if (peak > 0.01 || performance.now() - start > 5000) resolve(peak);
      else setTimeout(listen, 20);
    })();
  }));
  check(running && loudest > 0.01,
    `sound plays after a click (audio context running: ${running}, peak ${loudest.toFixed(3)})`);
  const startHidden = await page.evaluate(() => document.getElementById('start').hidden);
  check(startHidden, '"click to start" is gone after the click');
  checkNoError(errors);
  await page.close();
}

// A fixed seed and no keys: the frames are the runner's, pixel for pixel;
// the stills are kept for the steps that compare with them.
async function framesAreTheRunners({ browser, url, stills }) {
  for (const frame of comparedFrames) {
    const { page, errors } = await open(browser, `${url}?seed=${seed}&stop=${frame}`);
    await until(page, () => window.Module && Module.torvakStopped === true);
    const web = await canvasRgb(page);
    stills.set(frame, web);
    const desktop = simShot(frame);
    const off = differing(web, desktop);
    check(off.length === 0, `seed ${seed}, frame ${frame}: the canvas is the runner's shot` +
      (off.length ? ` (${off.length} pixels differ, first at ${off[0]})` : ''));
    checkNoError(errors);
    await page.close();
  }
}

// A browser that cannot hand its canvas to a worker: the worker posts each
// picture, the page puts it on the canvas, and the page's own animation
// frames pace the game. The canvas still shows the runner's frame.
async function framesWithoutOffscreenCanvas({ browser, url, stills }) {
  const frame = comparedFrames[comparedFrames.length - 1];
  const { page, errors } = await open(browser, `${url}?seed=${seed}&stop=${frame}`,
    { beforeStart: () => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; } });
  await until(page, () => window.Module && Module.torvakStopped === true);
  const off = differing(await canvasRgb(page, { onPage: true }), stills.get(frame));
  check(off.length === 0, `without an OffscreenCanvas, frame ${frame} on the page's canvas is ` +
    `the runner's shot` + (off.length ? ` (${off.length} pixels differ)` : ''));
  checkNoError(errors);
  await page.close();
}

// Holding Z: the giant strikes where, without keys, it stands still.
async function holdingZStrikes({ browser, url, stills }) {
  const frame = strikeFrame;
  const { page, errors } = await open(browser, `${url}?seed=${seed}&stop=${frame}`);
  await until(page, () => window.Module && typeof Module.torvakFrame === 'number');
  await page.keyboard.down('KeyZ');
  const pressedAt = await frameOf(page);
  await until(page, () => Module.torvakStopped === true);
  await page.keyboard.up('KeyZ');
  const web = await canvasRgb(page);
  const still = stills.get(frame);
  const changed = differing(web, still, giantBox).length;
  check(pressedAt < frame && changed > 0,
    `holding Z from frame ${pressedAt}: ${changed} of the giant's pixels differ at frame ${frame}`);
  checkNoError(errors);
  await page.close();
}

// On AZERTY the key at Z's place prints W: once pressed, the legend names
// it W, and holding it strikes as Z does.
async function azertyKeyStrikes({ browser, url, stills }) {
  const frame = strikeFrame;
  const { page, errors, cdp } = await open(browser, `${url}?seed=${seed}&stop=${frame}`);
  await until(page, () => window.Module && typeof Module.torvakFrame === 'number');
  const azerty = { code: 'KeyZ', key: 'w', windowsVirtualKeyCode: 87, nativeVirtualKeyCode: 87 };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: 'w', ...azerty });
  const pressedAt = await frameOf(page);
  await until(page, () => Module.torvakStopped === true);
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...azerty });
  const legend = await page.$$eval('kbd[data-torvak-code]',
    (keys) => keys.map((k) => k.textContent).join(''));
  const changed = differing(await canvasRgb(page), stills.get(frame), giantBox).length;
  check(legend === 'WXCV' && pressedAt < frame && changed > 0,
    `AZERTY: the legend reads ${legend}; W held from frame ${pressedAt}: ` +
    `${changed} of the giant's pixels differ at frame ${frame}`);
  checkNoError(errors);
  await page.close();
}

// A whole game with keys, recorded in the page: the runner replays the
// recording with every checksum matched, and the epitaph that stays on
// the canvas is the runner's last epitaph frame.
async function wholeGameWithKeys(run) {
  const { browser, url } = run;
  const { page, errors } = await open(browser, `${url}?seed=${seed}&record=1`);
  // Each attack held in turn once enemies are near, two seconds each.
  await until(page, () => window.Module && Module.torvakFrame >= 900);
  for (const key of ['KeyZ', 'KeyX', 'KeyC', 'KeyV']) {
    const from = await frameOf(page);
    await page.keyboard.down(key);
    await until(page, (f) => Module.torvakFrame >= f + 120, from);
    await page.keyboard.up(key);
  }
  // No key from here on: the giant falls within a few thousand frames.
  await until(page, () => Module.torvakWaiting === true, undefined, 600000);
  const epitaph = await canvasRgb(page);

  // Alt+Enter and F11 switch full screen, as on the desktop, and answer
  // nothing; nor does Alt alone.
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  const full = await comesTrue(page, () => document.fullscreenElement &&
    document.fullscreenElement.id === 'stage');
  const fit = await canvasFit(page);
  check(full && fit.shown[0] === fit.best[0] && fit.shown[1] === fit.best[1] &&
    fit.best[0] > width,
    `Alt+Enter: full screen, the canvas ${fit.shown.join(' x ')} (largest whole step ` +
    `${fit.best.join(' x ')})`);
  await page.keyboard.press('F11');
  check(await comesTrue(page, () => document.fullscreenElement === null),
    'F11: back in the page');
  await page.keyboard.press('Alt');
  await pause(500);
  const stillWaiting = await page.evaluate(() => Module.torvakWaiting === true &&
    document.getElementById('ended').hidden);
  check(stillWaiting, 'neither the switch nor Alt answers "PUSH ANY KEY"');

  await page.keyboard.press('Space');
  check(await comesTrue(page, () => !document.getElementById('ended').hidden),
    'a key after "PUSH ANY KEY" ends the game and the end note shows');
  const frames = await frameOf(page);
  await pause(500);
  check(differing(epitaph, await canvasRgb(page)).length === 0 && frames === await frameOf(page),
    'the epitaph stays on the canvas after the end');
  const replay = await page.evaluate(() => Module.FS.readFile('/torvak.replay', { encoding: 'utf8' }));
  const outcome = /^outcome frames (\d+) epitaph (\d+) kills (\d+)/m.exec(replay);
  check(outcome !== null && /^ended by key$/m.test(replay) && /^\d+-\d+ Z$/m.test(replay) &&
    outcome[3] > 0, `the page recorded the game: Z held, enemies killed, ended by key ` +
    `(${outcome ? outcome[0] : 'no outcome'})`);
  if (outcome) {
    const runner = runSim([], `e${outcome[2]}`, replay);
    check(runner.status === 0, `the runner replays the page's recording, every checksum matched` +
      (runner.status ? ` (exit ${runner.status}: ${runner.said.trim()})` : ''));
    const off = runner.rgb ? differing(epitaph, runner.rgb) : [[-1, -1]];
    check(off.length === 0, `epitaph frame ${outcome[2]} after ${outcome[1]} frames of battle ` +
      `is the runner's shot of the replay` + (off.length ? ` (${off.length} pixels differ)` : ''));
    run.keysGame = { replay, outcome: outcomeOf(replay) };
    await afterTheGame(run, page);
  }
  checkNoError(errors.filter((e) => !/request failed|ERR_INTERNET_DISCONNECTED/.test(e)));
  await page.close();
}

// After a game with keys: the table with this game marked; a key plays
// again; the game holds while the window is away or a panel is open; the
// Records button shows the game, and its replay downloads and replays in the
// runner; after a reload and offline the records still hold it; a stored
// record that cannot be read is set aside and said.
async function afterTheGame({ browser, keysGame }, page) {
  const { outcome, replay } = keysGame;
  await panelShown(page, 'ended');
  if (process.env.TORVAK_WEB_SHOTS) {
    await page.screenshot({ path: path.join(process.env.TORVAK_WEB_SHOTS, 'records.png') });
  }
  const marked = (await tableRows(page, 'ended')).filter((row) => row.marked);
  check(marked.length === 1 && gameRow(marked, outcome) === 0 &&
    marked[0].cells[2] === `${outcome.days} days, ${outcome.days} nights`,
    `after the game the records show it marked (${marked.map((r) => r.cells.join(' | '))})`);

  await page.keyboard.press('Enter');
  const again = await comesTrue(page, () => document.getElementById('ended').hidden &&
    Module.torvakFrame >= 1 && Module.torvakFrame < 600);
  check(again && await framesMove(page), 'Enter at the end plays again without a reload');

  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const held = await comesTrue(page, () => Module.torvakHeld === true);
  const stood = held && !(await framesMove(page));
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  check(stood && await framesMove(page), 'the game holds while the window has lost focus, ' +
    'and goes on when it comes back');

  await page.click('#records-button');
  await panelShown(page, 'records-panel');
  const heldByPanel = !(await framesMove(page));
  const rows = await tableRows(page, 'records-panel');
  const at = gameRow(rows, outcome);
  check(at >= 0 && heldByPanel, `the Records button shows the game while the next one holds ` +
    `(${rows.length} rows)`);
  if (at >= 0) {
    const file = await downloaded(browser, () => page.evaluate((i) => document
      .querySelectorAll('#records-panel tbody tr')[i].querySelector('[data-action=download]').click(), at));
    const runner = file ? runSim([], `e${outcome.epitaph}`, file.text) : { status: -1, said: '' };
    check(file && /^torvak-\d{4}-\d\d-\d\d-\d+days-\d+kills\.torvak-replay$/.test(file.name) &&
      file.text === replay && runner.status === 0, `its replay downloads as ` +
      `${file ? file.name : 'nothing'} and the runner replays it, every checksum matched` +
      (runner.status ? ` (exit ${runner.status}: ${runner.said.trim()})` : ''));
  }
  await page.keyboard.press('Escape');
  check(await comesTrue(page, () => document.getElementById('records-panel').hidden) &&
    await framesMove(page), 'Escape closes the records and the game goes on');

  // Kept across a reload, and offline.
  for (const offline of [false, true]) {
    if (offline) {
      await page.evaluate(() => navigator.serviceWorker.ready);
      await setOffline(page, true);
    }
    await page.reload({ waitUntil: 'load' });
    await until(page, () => window.Module && Module.torvakFrame >= 1);
    await page.click('#records-button');
    await panelShown(page, 'records-panel');
    check(gameRow(await tableRows(page, 'records-panel'), outcome) >= 0,
      `after a reload${offline ? ' offline' : ''} the records hold the game`);
  }
  await setOffline(page, false);

  // A record the page cannot read is moved aside and said, the rest kept.
  await page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('torvak');
    request.onsuccess = () => {
      const t = request.result.transaction('games', 'readwrite');
      t.objectStore('games').add({ date: 'yesterday', kills: -1 });
      t.oncomplete = resolve;
      t.onerror = () => reject(t.error);
    };
  }));
  await page.click('#records-close');
  await page.click('#records-button');
  await panelShown(page, 'records-panel');
  const said = await page.$eval('#records-panel .message', (m) => m.hidden ? '' : m.textContent);
  const aside = await page.evaluate(() => new Promise((resolve) => {
    const request = indexedDB.open('torvak');
    request.onsuccess = () => {
      const count = request.result.transaction('unreadable').objectStore('unreadable').count();
      count.onsuccess = () => resolve(count.result);
    };
  }));
  check(/could not be read and was set aside/.test(said) && aside === 1 &&
    gameRow(await tableRows(page, 'records-panel'), outcome) >= 0,
    `an unreadable record is set aside and said ("${said}"), the game still listed`);
}

// A replay opened through the page's file input plays as the runner plays
// it: a real game's, to its epitaph, pixel for pixel; a changed one says at
// which frame it went otherwise, a malformed one at which line; neither
// touches the records.
async function replaysOpened({ browser, url, keysGame }) {
  if (!keysGame) {
    check(false, 'replays opened in the page: no game with keys was recorded to open');
    return;
  }
  const { page, errors } = await open(browser, `${url}?seed=${seed}`);
  await until(page, () => window.Module && Module.torvakFrame >= 30);
  const recordsNow = () => page.evaluate(async () => (await import('./records.js')).records.list()
    .then((list) => JSON.stringify([list.best, list.last])));
  const before = await recordsNow();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvak-opened-'));
  const opened = async (name, text) => {
    fs.writeFileSync(path.join(dir, name), text);
    const input = await page.$('#replay-file');
    await input.uploadFile(path.join(dir, name));
  };
  const desktop = desktopReplay(keysGame.replay);
  const outcome = outcomeOf(desktop.text);
  await opened('friend.torvak-replay', desktop.text);
  await until(page, () => Module.torvakWaiting === true, undefined, 600000);
  const runner = runSim([], `e${outcome.epitaph}`, desktop.text);
  const off = runner.rgb ? differing(await canvasRgb(page), runner.rgb) : [[-1, -1]];
  check(off.length === 0, `a replay ${desktop.from}, opened in the page, shows its epitaph as ` +
    `the runner's frame e${outcome.epitaph}` + (off.length ? ` (${off.length} pixels differ)` : ''));
  await page.keyboard.press('Space');
  await panelShown(page, 'ended');
  let said = await page.$eval('#ended .message', (m) => m.textContent);
  check(/friend\.torvak-replay played as it was recorded/.test(said), `then it says so ("${said}")`);

  const changed = desktop.text.replace(/^check 120 ([0-9a-f]{16})$/m,
    (line, sum) => `check 120 ${sum.replace(/^./, (c) => (c === '0' ? '1' : '0'))}`);
  await opened('changed.torvak-replay', changed);
  await until(page, () => Module.torvakWaiting === true || !document.getElementById('ended').hidden,
    undefined, 600000);
  if (await page.evaluate(() => Module.torvakWaiting === true)) await page.keyboard.press('Space');
  await panelShown(page, 'ended');
  said = await page.$eval('#ended .message', (m) => m.textContent);
  check(/changed\.torvak-replay: frame 120: /.test(said), `a changed replay says where ("${said}")`);

  await opened('broken.torvak-replay', desktop.text.replace(/^seed .*$/m, 'seed many'));
  await panelShown(page, 'ended');
  said = await page.$eval('#ended .message', (m) => m.textContent);
  check(/broken\.torvak-replay, line 2: /.test(said), `a malformed replay says which line ("${said}")`);
  check(await recordsNow() === before, 'the replays left the records as they were');
  fs.rmSync(dir, { recursive: true });
  checkNoError(errors);
  await page.close();
}

// A replay the desktop game recorded that reaches its epitaph, from the
// fixtures; without one, the page's own recording of the game with keys.
function desktopReplay(pageReplay) {
  const dir = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'fixtures', 'replays',
    'recorded');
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

// The records keep the ten best games, most days first, then most kills, the
// earlier first on a tie, and the last game played even when it is not among
// them. Games made up of an outcome line alone, in a browser context of
// their own so the real records stay as they are.
async function recordsKeepTheBest({ browser, url }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(`${url}?seed=${seed}&stop=1`);
  await until(page, () => window.Module && Module.torvakStopped === true);
  // [days, kills] in the order played; the two [1, 5] told apart by frames.
  const played = [[1, 5], [0, 90], [3, 1], [2, 7], [2, 9], [0, 1], [5, 0], [1, 5], [4, 4], [0, 2],
    [2, 8], [0, 0]];
  const kept = await page.evaluate(async (games) => {
    const { records } = await import('./records.js');
    let n = 0;
    for (const [days, kills] of games) {
      await records.add(`torvak-replay 1\nseed 1\nended by key\n` +
        `outcome frames ${days * 1530 + n++} epitaph 300 kills ${kills} exit 0\n`);
    }
    const list = await records.list();
    const stored = await new Promise((resolve) => {
      indexedDB.open('torvak').onsuccess = (event) => {
        const count = event.target.result.transaction('games').objectStore('games').count();
        count.onsuccess = () => resolve(count.result);
      };
    });
    const show = (g) => `${g.days}/${g.kills}/${g.frames % 1530}`;
    return { best: list.best.map(show).join(' '), last: show(list.last), stored };
  }, played);
  const best = '5/0/6 4/4/8 3/1/2 2/9/4 2/8/10 2/7/3 1/5/0 1/5/7 0/90/1 0/2/9';
  check(kept.best === best && kept.last === '0/0/11' && kept.stored === 11,
    `the records keep the ten best and the last (${kept.best}; last ${kept.last}; ` +
    `${kept.stored} stored)`);
  await context.close();
}

// The site's size as a player downloads it.
function siteSizeIsSmall() {
  const rows = siteSize();
  console.log(rows.map(([name, bytes, gz]) =>
    `     ${name.padEnd(24)} ${String(bytes).padStart(9)} ${String(gz).padStart(9)}`).join('\n'));
  const total = rows[rows.length - 1][2];
  check(total <= 2000000, `the site is ${(total / 1e6).toFixed(2)} MB gzipped (at most 2 MB)`);
}

// A desktop with a mouse shows no touch controls.
async function noTouchControlsOnDesktop({ browser, url }) {
  const { page, errors } = await open(browser, `${url}?seed=${seed}&stop=30`);
  await until(page, () => window.Module && Module.torvakStopped === true);
  await page.mouse.click(100, 100);
  check(await controlsShown(page) === 0, 'no touch controls on a desktop with a mouse');
  checkNoError(errors);
  await page.close();
}

// What a phone's first paint shows stays where it is: the browser may paint
// the page before its script has run (on a slow line, or a busy processor),
// and the script then sizes the picture. The page without its modules,
// served in place of the whole, is that first paint; its help and the game's
// area must be where the whole page has them once the game runs, and the
// picture and its controls unseen until sized.
async function nothingMovesOnceShown({ browser, url }) {
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const modules = /<script type="module"[^>]*><\/script>\n?/g;
  if (!modules.test(html)) throw new Error('index.html: the page\'s modules were not found to leave out');
  const early = html.replace(modules, '');
  const boxes = () => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [r.left, r.top, r.width, r.height].map(Math.round).join(',');
    };
    const seen = (element) => getComputedStyle(element).visibility !== 'hidden' &&
      element.getClientRects().length > 0;
    return { stage: box('stage'), help: box('help'),
      pictureSeen: seen(document.getElementById('canvas')),
      controlsSeen: Array.from(document.querySelectorAll('.controls')).some(seen) };
  };
  for (const phone of phones) {
    const page = await newPage(browser);
    await page.setViewport(phone.viewport);
    // The site's service worker, kept by the steps before, would answer.
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on('request', (request) => (request.url() === url ?
      request.respond({ contentType: 'text/html', body: early }) : request.continue()));
    await page.goto(url);
    const before = await page.evaluate(boxes);
    await page.close();
    const { page: whole, errors } = await open(browser, `${url}?seed=${seed}&stop=30`,
      { viewport: phone.viewport });
    await until(whole, () => window.Module && Module.torvakStopped === true);
    const after = await whole.evaluate(boxes);
    check(!before.pictureSeen && !before.controlsSeen && after.pictureSeen &&
      after.controlsSeen && before.stage === after.stage && before.help === after.help,
    `${phone.name}: nothing moves once shown: the picture and its controls show only sized, ` +
      `the game's area and the help stay (${JSON.stringify(before)} then ${JSON.stringify(after)})`);
    checkNoError(errors);
    await whole.close();
  }
}

// The manifest, and the site played offline after this one visit.
async function manifestAndOffline({ browser, url }) {
  const { page, errors, cdp } = await open(browser, `${url}?seed=${seed}`);
  const manifest = await cdp.send('Page.getAppManifest');
  const data = JSON.parse(manifest.data || '{}');
  check(manifest.errors.length === 0 && data.display === 'fullscreen' &&
    data.orientation === 'landscape' &&
    // Browsers offer the install only with an icon of 144 pixels or more.
    data.icons.some((icon) => parseInt(icon.sizes, 10) >= 144),
    `the manifest loads without errors (${manifest.errors.map((e) => e.message).join('; ')})`);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await setOffline(page, true);
  await page.reload({ waitUntil: 'load' });
  await until(page, () => window.Module && Module.torvakFrame >= 60, undefined, 30000)
    .catch(() => {});
  const before = await canvasRgb(page);
  await pause(300);
  check(await frameOf(page) >= 60 && differing(before, await canvasRgb(page)).length > 0,
    `offline, the page reloads and plays (frame ${await frameOf(page)})`);
  await setOffline(page, false);
  checkNoError(errors.filter((e) => !/request failed|ERR_INTERNET_DISCONNECTED/.test(e)));
  await page.close();
}

// Holding the Z control makes the giant strike, as the key does.
async function touchControlStrikes({ browser, url, stills }) {
  const frame = strikeFrame;
  const { page, errors, cdp } = await open(browser, `${url}?seed=${seed}&stop=${frame}`,
    { viewport: phones[0].viewport });
  await until(page, () => window.Module && Module.torvakFrame >= 1);
  await touch(page, cdp, ['Z']);
  const pressedAt = await frameOf(page);
  await until(page, () => Module.torvakStopped === true);
  await touch(page, cdp, []);
  const changed = differing(await canvasRgb(page), stills.get(frame), giantBox).length;
  check(pressedAt < frame && changed > 0,
    `holding the Z control from frame ${pressedAt}: ${changed} of the giant's pixels differ`);
  checkNoError(errors);
  await page.close();
}

// A gamepad's south button strikes, and the touch controls hide; a touch
// brings them back.
async function gamepadStrikes({ browser, url, stills }) {
  const frame = strikeFrame;
  const { page, errors, cdp } = await open(browser, `${url}?seed=${seed}&stop=${frame}`,
    { viewport: phones[0].viewport, beforeStart: fakeGamepad });
  await until(page, () => window.Module && Module.torvakFrame >= 1);
  await tapCanvas(page, cdp);
  const shownBefore = await controlsShown(page);
  await page.evaluate(() => { window.padSouth = true; });
  const pressedAt = await frameOf(page);
  await until(page, () => Module.torvakStopped === true);
  const shownWithPad = await controlsShown(page);
  await page.evaluate(() => { window.padSouth = false; });
  const changed = differing(await canvasRgb(page), stills.get(frame), giantBox).length;
  check(pressedAt < frame && changed > 0, `a gamepad's south button from frame ${pressedAt}: ` +
    `${changed} of the giant's pixels differ at frame ${frame}`);
  await tapCanvas(page, cdp);
  check(shownBefore === 4 && shownWithPad === 0 && await controlsShown(page) === 4,
    `touch controls: ${shownBefore} shown, ${shownWithPad} while the pad plays, ` +
    `${await controlsShown(page)} after a touch`);
  checkNoError(errors);
  await page.close();
}

// The settings by gamepad alone: Start opens them, left and right move a
// slider, down moves on, south ticks a box, east closes; what was set is kept.
async function settingsByGamepad({ browser, url }) {
  const { page, errors } = await open(browser, `${url}?seed=${seed}&stop=30`,
    { beforeStart: fakeGamepad });
  await until(page, () => window.Module && Module.torvakStopped === true);
  const press = async (button) => {
    await page.evaluate((b) => { window.padHeld = [b]; }, button);
    await pause(150);
    await page.evaluate(() => { window.padHeld = []; });
    await pause(150);
  };
  await press(9);
  const opened = await comesTrue(page, () => !document.getElementById('settings-panel').hidden);
  for (const button of [14, 14, 15, 13, 13, 0, 1]) await press(button);
  const [kept, closed] = await page.evaluate(() => [JSON.parse(localStorage.getItem('torvak-settings') ||
    '{}'), document.getElementById('settings-panel').hidden]);
  check(opened && kept.music === 90 && kept.sound === 100 && kept.mute === true && closed,
    `the settings by gamepad: music ${kept.music}, mute ${kept.mute}, closed ${closed}`);
  await page.evaluate(() => localStorage.removeItem('torvak-settings'));
  checkNoError(errors);
  await page.close();
}

// On a phone in each layout, a whole game by touch alone: the layout,
// sound from a tap, two controls held at once, the epitaph and the tap
// that ends it, and the recording replayed by the runner; then the records
// and play again, by touch. In portrait the browser's storage refuses the
// game: the page says so and the earlier records stay.
async function phoneGamesByTouch({ browser, url, keysGame }) {
  const stored = [];
  for (const phone of phones) {
    const refused = phone.name === 'portrait';
    const { page, errors, cdp } = await open(browser, `${url}?seed=${seed}&record=1`,
      { viewport: phone.viewport, beforeStart: refused ? refuseStorage : undefined });
    await quietlyUntil(cdp, 'window.Module && Module.torvakFrame >= 30');
    await tapCanvas(page, cdp);
    check(await comesTrue(page, () => Module.torvakAudio &&
      Module.torvakAudio.context.state === 'running'),
      `${phone.name}: a tap starts the sound`);
    const layout = await layoutOf(page);
    const shown = layout.controls.filter((c) => c.shown);
    const overCanvas = shown.filter((c) => meets(c, layout.canvas)).map((c) => c.key);
    const outside = shown.filter((c) => !inside(c, layout.view)).map((c) => c.key);
    const c = layout.canvas;
    const aspect = (c.right - c.left) / (c.bottom - c.top);
    check(shown.length === 4 && overCanvas.length === 0 && outside.length === 0,
      `${phone.name}: the four controls show inside the view, none over the canvas` +
      ` (over: ${overCanvas}, outside: ${outside})`);
    check(Math.abs(aspect - width / height) < 0.02 && layout.frame.every((v) => v === '0px') &&
      inside(c, layout.view), `${phone.name}: the canvas is the picture itself, ` +
      `${(c.right - c.left).toFixed(0)} x ${(c.bottom - c.top).toFixed(0)}`);
    const sides = phone.viewport.isLandscape
      ? shown.every((k) => k.right <= c.left || k.left >= c.right) &&
        shown.filter((k) => k.right <= c.left).length === 2
      : shown.every((k) => k.top >= c.bottom);
    check(sides, `${phone.name}: the controls stand ${phone.viewport.isLandscape
      ? 'two a side of' : 'under'} the picture`);

    await until(page, () => Module.torvakFrame >= 900);
    for (const keys of [['Z'], ['Z', 'C'], ['X'], ['V']]) {
      const from = await frameOf(page);
      await touch(page, cdp, keys);
      await until(page, (f) => Module.torvakFrame >= f + 120, from);
      if (keys.length === 2 && process.env.TORVAK_WEB_SHOTS) {
        await page.screenshot({ path: path.join(process.env.TORVAK_WEB_SHOTS,
          `phone-${phone.name}.png`) });
      }
      await touch(page, cdp, []);
    }
    await until(page, () => Module.torvakWaiting === true, undefined, 600000);
    const epitaph = await canvasRgb(page);
    if (process.env.TORVAK_WEB_SHOTS) {
      await page.screenshot({ path: path.join(process.env.TORVAK_WEB_SHOTS,
        `phone-${phone.name}-epitaph.png`) });
    }
    await pause(300);
    await tapCanvas(page, cdp);
    check(await comesTrue(page, () => !document.getElementById('ended').hidden),
      `${phone.name}: a tap after "PUSH ANY KEY" ends the game`);
    const replay = await page.evaluate(() => Module.FS.readFile('/torvak.replay',
      { encoding: 'utf8' }));
    const outcome = /^outcome frames (\d+) epitaph (\d+) kills (\d+)/m.exec(replay);
    check(outcome !== null && /^ended by key$/m.test(replay) && /^\d+-\d+ Z$/m.test(replay) &&
      /^\d+-\d+ Z,C$/m.test(replay), `${phone.name}: the recording holds Z, and Z and C ` +
      `together (${outcome ? outcome[0] : 'no outcome'})`);
    if (outcome) {
      const runner = runSim([], `e${outcome[2]}`, replay);
      const off = runner.rgb ? differing(epitaph, runner.rgb) : [[-1, -1]];
      check(runner.status === 0 && off.length === 0, `${phone.name}: the runner replays the ` +
        `touch recording, every checksum matched, and its epitaph is the page's` +
        (runner.status ? ` (exit ${runner.status}: ${runner.said.trim()})` : '') +
        (off.length ? ` (${off.length} pixels differ)` : ''));
    }
    await panelShown(page, 'ended');
    const note = await page.$eval('#ended .message', (m) => (m.hidden ? '' : m.textContent));
    if (refused) {
      check(/refused to store this game/.test(note), `${phone.name}: a storage that refuses ` +
        `the game says so ("${note}")`);
    } else if (outcome) {
      stored.push(outcomeOf(replay));
    }
    await tapElement(page, cdp, '#play-again');
    check(await comesTrue(page, () => document.getElementById('ended').hidden &&
      Module.torvakFrame >= 1 && Module.torvakFrame < 600) && await framesMove(page),
    `${phone.name}: a tap on Play again starts a new game`);
    await tapElement(page, cdp, '#records-button');
    await panelShown(page, 'records-panel');
    const rows = await tableRows(page, 'records-panel');
    const panel = await page.$eval('#records-panel', (e) => {
      const r = e.getBoundingClientRect();
      return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
    });
    const kept = [keysGame && keysGame.outcome, ...stored].filter(Boolean);
    check(panel && kept.every((game) => gameRow(rows, game) >= 0), `${phone.name}: a tap on ` +
      `Records shows them inside the view, the earlier games kept (${rows.length} rows)`);
    await tapElement(page, cdp, '#records-close');
    check(await comesTrue(page, () => document.getElementById('records-panel').hidden) &&
      await framesMove(page), `${phone.name}: a tap on Close goes back to the game`);
    checkNoError(errors);
    await page.close();
  }
}

// IndexedDB failing as a full storage does: every record added is refused.
function refuseStorage() {
  IDBObjectStore.prototype.add = function () {
    throw new DOMException('The storage is full', 'QuotaExceededError');
  };
}

// A tap on the middle of an element.
async function tapElement(page, cdp, selector) {
  const box = await page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return [(r.left + r.right) / 2, (r.top + r.bottom) / 2];
  });
  await touch(page, cdp, [], box);
  await touch(page, cdp, []);
}

// Frames a second at 4x CPU throttling, as on a phone's processor.
async function frameRatesThrottled({ browser, url }) {
  for (const [what, query] of [['the usual start', `?seed=${seed}`],
    ['a crowd of 2000', '?crowd=2000']]) {
    const { page, errors, cdp } = await open(browser, `${url}${query}`);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const fps = await framesPerSecond(page);
    console.log(`     ${fps.toFixed(1)} frames a second at 4x CPU throttling: ${what}`);
    checkNoError(errors);
    await page.close();
  }
}

// The steps in their order: later ones compare with the stills the second
// one keeps.
const steps = [
  plainPlay,
  framesAreTheRunners,
  framesWithoutOffscreenCanvas,
  holdingZStrikes,
  azertyKeyStrikes,
  wholeGameWithKeys,
  replaysOpened,
  recordsKeepTheBest,
  siteSizeIsSmall,
  noTouchControlsOnDesktop,
  nothingMovesOnceShown,
  manifestAndOffline,
  touchControlStrikes,
  gamepadStrikes,
  settingsByGamepad,
  phoneGamesByTouch,
  frameRatesThrottled,
];

async function main() {
  const { server, url } = await serve();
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
  try {
    const run = { browser, url, stills: new Map() };
    // TORVAK_WEB_STEPS=name,name runs only those steps, for a quick look.
    const only = (process.env.TORVAK_WEB_STEPS || '').split(',').filter(Boolean);
    for (const step of steps) {
      if (only.length === 0 || only.includes(step.name)) await step(run);
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(failures ? `${failures} check(s) failed` : 'all web checks passed');
  process.exit(failures ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
