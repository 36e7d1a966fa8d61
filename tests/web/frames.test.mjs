// With a fixed seed and no keys the page's frames are the runner's shots of
// the same frames, pixel for pixel: drawn by the game's worker on the canvas
// it was handed, and where the browser cannot hand a canvas to a worker, put
// on the page's canvas by the page.
import {
  canvasRgb, check, checkNoError, comparedFrames, differing, open, runnerStill, seed, until,
  steps,
} from './helpers.mjs';

// A fixed seed and no keys: the frames are the runner's, pixel for pixel.
async function framesAreTheRunners({ browser, url }) {
  for (const frame of comparedFrames) {
    const { page, errors } = await open(browser, `${url}?seed=${seed}&stop=${frame}`);
    await until(page, () => window.Module && Module.torvakStopped === true);
    const web = await canvasRgb(page);
    const desktop = runnerStill(frame);
    const off = differing(web, desktop);
    await check(off.length === 0, `seed ${seed}, frame ${frame}: the canvas is the runner's shot` +
      (off.length ? ` (${off.length} pixels differ, first at ${off[0]})` : ''));
    await checkNoError(errors);
    await page.close();
  }
}

// A browser that cannot hand its canvas to a worker: the worker posts each
// picture, the page puts it on the canvas, and the page's own animation
// frames pace the game. The canvas still shows the runner's frame.
async function framesWithoutOffscreenCanvas({ browser, url }) {
  const frame = comparedFrames[comparedFrames.length - 1];
  const { page, errors } = await open(browser, `${url}?seed=${seed}&stop=${frame}`,
    { beforeStart: () => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; } });
  await until(page, () => window.Module && Module.torvakStopped === true);
  const off = differing(await canvasRgb(page, { onPage: true }), runnerStill(frame));
  await check(off.length === 0, `without an OffscreenCanvas, frame ${frame} on the page's canvas is ` +
    `the runner's shot` + (off.length ? ` (${off.length} pixels differ)` : ''));
  await checkNoError(errors);
  await page.close();
}

steps(framesAreTheRunners, framesWithoutOffscreenCanvas);
