import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
const address = process.argv[2];
for (let run = 0; run < 3; ++run) {
  const dir = fs.mkdtempSync('/tmp/abp-');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, userDataDir: dir,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'] });
  const page = await browser.newPage();
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const ev = {};
  let t0;
  const note = (k, ts) => { if (!(k in ev)) ev[k] = Math.round((ts - t0) * 1000); };
  cdp.on('Network.requestWillBeSent', (e) => { if (t0 === undefined) t0 = e.timestamp; const n = e.request.url.split('/').pop() || 'html'; note(n + '>', e.timestamp); });
  cdp.on('Network.responseReceived', (e) => {});
  const ids = {};
  cdp.on('Network.requestWillBeSent', (e) => { ids[e.requestId] = e.request.url.split('/').pop() || 'html'; });
  cdp.on('Network.loadingFinished', (e) => note(ids[e.requestId] + '<', e.timestamp));
  page.on('workercreated', (w) => {
    const wid = {};
    w.client.on('Network.requestWillBeSent', (e) => { wid[e.requestId] = e.request.url.split('/').pop(); note('W' + wid[e.requestId] + '>', e.timestamp); });
    w.client.on('Network.dataReceived', (e) => note('W' + wid[e.requestId] + '<~', e.timestamp));
  });
  await page.goto(address, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.Module && Module.torvakFrame >= 1, { timeout: 60000, polling: 50 });
  const now = await cdp.send('Runtime.evaluate', { expression: '1' });
  const nav = await page.evaluate(() => ({ ff: performance.now(), res: performance.getEntriesByType('resource').map((r) => [r.name.split('/').pop(), Math.round(r.startTime), Math.round(r.responseEnd)]) }));
  console.log(JSON.stringify(ev), 'firstframe~', Math.round(nav.ff), JSON.stringify(nav.res.filter((r) => /wasm|data|torvak.js/.test(r[0]))));
  await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
