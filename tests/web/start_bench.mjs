// How fast the page starts on a phone: headless Chromium as a phone held
// sideways (844 x 390, touch), on Chrome's "Slow 4G" (150 ms round trip,
// 1.6 Mbit/s down, 750 kbit/s up) and a processor four times slower, the
// site served compressed as a host does (the precompressed .br or .gz copy
// where there is one, else gzipped on the fly). Each run starts from an empty
// cache, then comes back to the page once its service worker has kept the
// files. Prints the medians: the time from navigation to the first battle
// frame and to the 60th, the longest main-thread task until then, and the
// bytes that came over the network, the page's and its game worker's.
// Measures only: it fails on no time.
//   node start_bench.mjs SITE_DIR [--runs N] [--cpu RATE] [--lighthouse [--report FILE]]
//                        [--serve]
// Chromium's CPU throttling (--cpu, 4 unless given) slows the page's own
// thread only, not the game's worker: --cpu 1 with the whole browser held to
// a share of the processor by the system (a cgroup's CPU quota) slows both.
// With --lighthouse, Lighthouse's mobile profile is run against the same
// server and its four scores are printed too; --report keeps its whole JSON
// report, whose audits say what each score lacks. With --serve it only serves
// the site, as the benchmark does, until stopped, for other tools to look at.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import url from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const args = process.argv.slice(2);
const site = path.resolve(args.find((a, i) => !a.startsWith('--') &&
  !['--runs', '--report', '--cpu'].includes(args[i - 1])) || 'build-web/site');
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args[runsAt + 1]) : 3;
const withLighthouse = args.includes('--lighthouse');
const reportAt = args.indexOf('--report');
const keptReport = reportAt >= 0 ? path.resolve(args[reportAt + 1]) : null;
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const here = path.dirname(url.fileURLToPath(import.meta.url));

const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  isLandscape: true };
const slow4g = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
  uploadThroughput: 750e3 / 8 };
const cpuAt = args.indexOf('--cpu');
const cpuSlowdown = cpuAt >= 0 ? Number(args[cpuAt + 1]) : 4;

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.ogg': 'audio/ogg',
  '.mp3': 'audio/mpeg', '.txt': 'text/plain; charset=utf-8' };
const compressedAlready = new Set(['.png', '.ogg', '.mp3']);

// A host: precompressed copies where the browser takes them, gzip on the fly
// for the rest (never for formats compressed already), and no HTTP caching,
// so a return visit has only the service worker.
function serve() {
  const onTheFly = new Map();
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const ext = path.extname(file);
    const accepts = request.headers['accept-encoding'] || '';
    const headers = { 'Content-Type': types[ext] || 'application/octet-stream',
      'Cache-Control': 'no-store', Vary: 'Accept-Encoding' };
    let body;
    if (/\bbr\b/.test(accepts) && fs.existsSync(`${file}.br`)) {
      body = fs.readFileSync(`${file}.br`);
      headers['Content-Encoding'] = 'br';
    } else if (/\bgzip\b/.test(accepts) && fs.existsSync(`${file}.gz`)) {
      body = fs.readFileSync(`${file}.gz`);
      headers['Content-Encoding'] = 'gzip';
    } else if (/\bgzip\b/.test(accepts) && !compressedAlready.has(ext)) {
      if (!onTheFly.has(file)) onTheFly.set(file, zlib.gzipSync(fs.readFileSync(file)));
      body = onTheFly.get(file);
      headers['Content-Encoding'] = 'gzip';
    } else {
      body = fs.readFileSync(file);
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, url: `http://127.0.0.1:${server.address().port}/` })));
}

// In the page from its first line: the time of the first and the 60th
// presented frame (polled at each animation frame; the page follows the
// frames only when asked) and every long task.
function watchStart() {
  window.torvakCountFrames = true;
  window.torvakBench = { first: null, sixtieth: null, longest: 0 };
  new PerformanceObserver((list) => {
    for (const task of list.getEntries()) {
      if (window.torvakBench.sixtieth === null) {
        window.torvakBench.longest = Math.max(window.torvakBench.longest, task.duration);
      }
    }
  }).observe({ type: 'longtask', buffered: true });
  (function poll(now) {
    const frame = (window.Module && window.Module.torvakFrame) || 0;
    if (frame >= 1 && window.torvakBench.first === null) window.torvakBench.first = now;
    if (frame >= 60) {
      window.torvakBench.sixtieth = now;
      return;
    }
    requestAnimationFrame(poll);
  })(performance.now());
}

// The bytes that came over the network by a time (since the epoch, in ms), as
// the resource timing of the page or of a worker counts them: a file from the
// service worker counts none.
function transferredBy(end) {
  return performance.getEntriesByType('navigation')
    .concat(performance.getEntriesByType('resource'))
    .filter((entry) => performance.timeOrigin + entry.responseEnd <= end)
    .reduce((sum, entry) => sum + entry.transferSize, 0);
}

async function visit(page, address) {
  await page.goto(address, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.torvakBench && window.torvakBench.sixtieth !== null,
    { timeout: 120000, polling: 100 });
  const bench = await page.evaluate(() => window.torvakBench);
  const end = await page.evaluate(() => performance.timeOrigin + window.torvakBench.sixtieth);
  let bytes = await page.evaluate(transferredBy, end);
  for (const worker of page.workers()) bytes += await worker.evaluate(transferredBy, end);
  return Object.assign(bench, { bytes });
}

async function oneRun(address) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'torvak-bench-'));
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
    userDataDir: profile, args: ['--no-sandbox', '--disable-gpu', '--use-gl=swiftshader',
      '--disable-background-networking', '--disable-component-update', '--no-first-run'] });
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    await page.evaluateOnNewDocument(watchStart);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', slow4g);
    if (cpuSlowdown !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
    const empty = await visit(page, address);
    // The worker takes its copies once the music is in; then the same page
    // again, at the same speeds.
    await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return registration && registration.active && registration.active.state === 'activated';
    }, { timeout: 180000, polling: 500 });
    const kept = await visit(page, address);
    return { empty, kept };
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

function median(values) {
  const sorted = values.filter((v) => v !== null).sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

async function lighthouse(address) {
  const cli = path.join(here, 'node_modules', 'lighthouse', 'cli', 'index.js');
  const output = fs.mkdtempSync(path.join(os.tmpdir(), 'torvak-lighthouse-'));
  const report = path.join(output, 'report.json');
  await new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [cli, address, '--quiet', '--output=json',
      `--output-path=${report}`, '--only-categories=performance,accessibility,best-practices,seo',
      '--chrome-flags=--headless=new --no-sandbox --disable-gpu'],
    { stdio: 'inherit', env: { ...process.env, CHROME_PATH: chromium } });
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`lighthouse: ${code}`))));
  });
  const result = JSON.parse(fs.readFileSync(report, 'utf8'));
  if (keptReport) fs.copyFileSync(report, keptReport);
  fs.rmSync(output, { recursive: true, force: true });
  const audits = result.audits;
  return {
    scores: Object.fromEntries(Object.entries(result.categories)
      .map(([name, category]) => [name, Math.round(category.score * 100)])),
    metrics: ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
      'speed-index', 'interactive'].map((id) => `${id} ${audits[id] ? audits[id].displayValue : '-'}`),
    failed: Object.values(audits).filter((a) => a.score !== null && a.score < 0.9 &&
      a.scoreDisplayMode !== 'informative' && a.scoreDisplayMode !== 'manual')
      .map((a) => a.id),
  };
}

const seconds = (ms) => (ms === null ? '-' : `${(ms / 1000).toFixed(2)} s`);
const megabytes = (b) => `${(b / 1e6).toFixed(2)} MB`;

async function main() {
  const { server, url: address } = await serve();
  if (args.includes('--serve')) {
    console.log(`serving ${site} at ${address}`);
    return;
  }
  try {
    const results = [];
    for (let i = 0; i < runs; ++i) results.push(await oneRun(address));
    const load = os.loadavg().map((v) => v.toFixed(1)).join(' ');
    console.log(`start on a phone: 844 x 390 touch, Slow 4G, ${cpuSlowdown}x CPU, ` +
      `compressed site; medians of ${runs} (load average ${load}, ${os.cpus().length} cores)`);
    console.log('| start | first battle frame | 60th frame | longest main-thread task | ' +
      'transferred by the 60th frame |');
    console.log('|---|---|---|---|---|');
    for (const [key, name] of runs ? [['empty', 'empty cache'], ['kept', 'from the service worker']] : []) {
      const of = (field) => median(results.map((r) => r[key][field]));
      console.log(`| ${name} | ${seconds(of('first'))} | ${seconds(of('sixtieth'))} | ` +
        `${Math.round(of('longest'))} ms | ${megabytes(of('bytes'))} |`);
    }
    if (withLighthouse) {
      const found = await lighthouse(address);
      console.log(`Lighthouse ${JSON.parse(fs.readFileSync(path.join(here, 'node_modules',
        'lighthouse', 'package.json'))).version}, mobile: ` +
        Object.entries(found.scores).map(([name, score]) => `${name} ${score}`).join(', '));
      console.log(`  ${found.metrics.join(', ')}`);
      if (found.failed.length) console.log(`  audits below 90: ${found.failed.join(', ')}`);
    }
  } finally {
    server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
