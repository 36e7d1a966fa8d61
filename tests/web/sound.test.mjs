// The page loads without a console error, and nothing from outside its
// folder, and moves; no sound plays before the player's first click, and the
// music plays after it; the settings' Mute silences the kit's mix.
import {
  canvasRgb, check, checkNoError, comesTrue, differing, frameOf, height, open, pause, quietly,
  quietlyUntil, until, width, steps,
} from './helpers.mjs';

// Plain play: it loads, runs and moves; sound waits for a click.
async function plainPlay({ browser, url }) {
  const { page, errors, cdp } = await open(browser, url);
  await quietlyUntil(cdp, 'window.Module && Module.torvakFrame >= 30');
  // The page makes its audio context at the first click; the kit's device
  // waits for it.
  const silent = await quietly(cdp, `[Module.torvakAudio ?
    Module.torvakAudio.context.state : 'none', !document.getElementById('start').hidden]`);
  await check(silent[0] === 'none', `no sound before a click (audio context: ${silent[0]})`);
  await check(silent[1], '"click to start" shows before any click');
  const size = await page.$eval('#canvas', (c) => [c.width, c.height]);
  await check(size[0] === width && size[1] === height, `canvas backing is 640 x 240 (${size})`);
  const before = await canvasRgb(page);
  const frameBefore = await frameOf(page);
  await until(page, (f) => Module.torvakFrame >= f + 20, frameBefore);
  const after = await canvasRgb(page);
  await check(differing(before, after).length > 0,
    `the canvas changes from frame ${frameBefore} to ${await frameOf(page)}`);
  const box = await page.$eval('#canvas', (c) => {
    const r = c.getBoundingClientRect();
    return [r.x + r.width / 2, r.y + r.height / 2];
  });
  await page.mouse.click(box[0], box[1]);
  const running = await comesTrue(page, () => Module.torvakAudio &&
    Module.torvakAudio.context.state === 'running');
  // What the kit hands Web Audio, listened to beside the speakers: the music.
  const loudest = running ? await peakOf(page, 5000, 0.01) : 0;
  await check(running && loudest > 0.01,
    `sound plays after a click (audio context running: ${running}, peak ${loudest.toFixed(3)})`);
  // The volumes the page sets reach the kit: Mute in the settings, and the
  // kit mixes silence once what was queued has played; unticked, the music
  // comes back.
  await page.click('#settings-button');
  await page.click('#mute');
  await pause(400);
  const muted = running ? await peakOf(page, 500, Infinity) : 1;
  await page.click('#mute');
  const unmuted = running ? await peakOf(page, 5000, 0.01) : 0;
  await check(muted < 0.001 && unmuted > 0.01, `Mute in the settings silences the kit's mix ` +
    `(peak ${muted.toFixed(4)}), and unticked the music comes back (peak ${unmuted.toFixed(3)})`);
  await page.keyboard.press('Escape');
  const startHidden = await page.evaluate(() => document.getElementById('start').hidden);
  await check(startHidden, '"click to start" is gone after the click');
  await checkNoError(errors);
  await page.close();
}

// The loudest sample the kit hands Web Audio over a time, or until one is
// louder than enough.
function peakOf(page, ms, enough) {
  return page.evaluate((ms, enough) => new Promise((resolve) => {
    const analyser = Module.torvakAudio.context.createAnalyser();
    Module.torvakAudio.out.connect(analyser);
    const samples = new Float32Array(analyser.fftSize);
    const start = performance.now();
    let peak = 0;
    (function listen() {
      analyser.getFloatTimeDomainData(samples);
      for (const v of samples) peak = Math.max(peak, Math.abs(v));
      if (peak > enough || performance.now() - start > ms) {
        Module.torvakAudio.out.disconnect(analyser);
        resolve(peak);
      } else {
        setTimeout(listen, 20);
      }
    })();
  }), ms, enough);
}

steps(plainPlay);
