// Plays the browser build in headless Chromium: the page loads without a
// console error, and nothing from outside its folder, and moves; sound starts
// after a click; Alt+Enter and F11 switch full screen; holding Z makes the
// giant strike; with a fixed seed and no keys a frame is pixel-identical to
// the runner's shot of the same frame; a whole game played with keys in the
// page, recorded there, replays in the runner with every checksum matched, and
// its last frame, the epitaph, is the runner's; a key then ends the game with
// the epitaph left on screen.
//   node check.mjs SITE_DIR TORVAK_SIM DATA_DIR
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

async function open(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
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

async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) {
      text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    return btoa(text);
  });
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

const frameOf = (page) => page.evaluate(() => (window.Module && Module.torvakFrame) || 0);
const until = (page, test, arg, timeout = 120000) =>
  page.waitForFunction(test, { timeout, polling: 50 }, arg);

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
    // Plain play: it loads, runs and moves; sound waits for a click.
    {
      const { page, errors, cdp } = await open(browser, url);
      await quietlyUntil(cdp, 'window.Module && Module.torvakFrame >= 30');
      const silent = await quietly(cdp, `[Module.SDL2.audioContext.state,
        Module.SDL2.audioContext.currentTime, !document.getElementById('start').hidden]`);
      check(silent[0] === 'suspended' && silent[1] === 0,
        `no sound before a click (audio context: ${silent[0]} at ${silent[1]} s)`);
      check(silent[2], '"click to start" shows before any click');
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
      const running = await comesTrue(page, () => Module.SDL2.audioContext.state === 'running');
      // What SDL hands Web Audio, listened to beside the speakers: the music.
      const loudest = !running ? 0 : await page.evaluate(() => new Promise((resolve) => {
        const context = Module.SDL2.audioContext;
        const analyser = context.createAnalyser();
        Module.SDL2.audio.scriptProcessorNode.connect(analyser);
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

    // A fixed seed and no keys: the frames are the runner's, pixel for pixel.
    const stills = new Map();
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

    // Holding Z: the giant strikes where, without keys, it stands still.
    {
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

    // A whole game with keys, recorded in the page: the runner replays the
    // recording with every checksum matched, and the epitaph that stays on
    // the canvas is the runner's last epitaph frame.
    {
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
      }
      checkNoError(errors);
      await page.close();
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
