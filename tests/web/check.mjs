// Plays the browser build in headless Chromium: the page loads without a
// console error and moves; holding Z makes the giant strike; with a fixed seed
// and no keys a frame is pixel-identical to the runner's shot of the same
// frame; sound starts after a click.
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

function simShot(frame, keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvak-web-'));
  const shot = path.join(dir, 'shot.png');
  const args = ['--data', data, '--seed', String(seed), '--frames', String(frame),
    '--shot', `${frame}:${shot}`];
  if (keys) {
    fs.writeFileSync(path.join(dir, 'keys.txt'), keys + '\n');
    args.push('--keys', path.join(dir, 'keys.txt'));
  }
  execFileSync(sim, args);
  const png = readPng(shot);
  fs.rmSync(dir, { recursive: true });
  return png.rgb;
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
  page.on('response', (response) => {
    if (response.status() >= 400) errors.push(`${response.status()}: ${response.url()}`);
  });
  await page.goto(url, { waitUntil: 'load' });
  return { page, errors };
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
    args: ['--no-sandbox', '--disable-gpu', '--use-gl=swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--window-size=1280,800'],
  });
  try {
    // Plain play: it loads, runs and moves; sound waits for a click.
    {
      const { page, errors } = await open(browser, url);
      await until(page, () => window.Module && Module.torvakFrame >= 30);
      const size = await page.$eval('#canvas', (c) => [c.width, c.height]);
      check(size[0] === width && size[1] === height, `canvas backing is 640 x 240 (${size})`);
      const before = await canvasRgb(page);
      const frameBefore = await frameOf(page);
      await until(page, (f) => Module.torvakFrame >= f + 20, frameBefore);
      const after = await canvasRgb(page);
      check(differing(before, after).length > 0,
        `the canvas changes from frame ${frameBefore} to ${await frameOf(page)}`);
      const startShown = await page.evaluate(() => !document.getElementById('start').hidden);
      check(startShown, '"click to start" shows before any click');
      const waiting = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
        Module.SDL2.audioContext.state);
      // Headless Chromium lets audio start without a gesture, so the state
      // before the click is only reported; a desktop browser holds it.
      check(typeof waiting === 'string', `the game opened Web Audio (before a click: ${waiting})`);
      const box = await page.$eval('#canvas', (c) => {
        const r = c.getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2];
      });
      await page.mouse.click(box[0], box[1]);
      let running = false;
      try {
        await until(page, () => Module.SDL2.audioContext.state === 'running', undefined, 10000);
        running = true;
      } catch (e) { /* reported below */ }
      const state = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext.state);
      check(running, `sound runs after a click (audio context: ${state})`);
      const startHidden = await page.evaluate(() => document.getElementById('start').hidden);
      check(startHidden, '"click to start" is gone after the click');
      check(errors.length === 0, `no console error${errors.length ? ': ' + errors.join('; ') : ''}`);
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
      check(errors.length === 0, `no console error${errors.length ? ': ' + errors.join('; ') : ''}`);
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
      check(errors.length === 0, `no console error${errors.length ? ': ' + errors.join('; ') : ''}`);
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
