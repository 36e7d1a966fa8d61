// A gamepad's south button strikes and hides the touch controls; the
// settings work by gamepad alone.
import {
  canvasRgb, check, checkNoError, comesTrue, controlsShown, differing, fakeGamepad, frameOf,
  giantBox, open, pause, phones, runnerStill, seed, strikeFrame, tapCanvas, touch, until, steps,
} from './helpers.mjs';

// A gamepad's south button strikes, and the touch controls hide; a touch
// brings them back.
async function gamepadStrikes({ browser, url }) {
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
  const changed = differing(await canvasRgb(page), runnerStill(frame), giantBox).length;
  await check(pressedAt < frame && changed > 0, `a gamepad's south button from frame ${pressedAt}: ` +
    `${changed} of the giant's pixels differ at frame ${frame}`);
  await tapCanvas(page, cdp);
  await check(shownBefore === 4 && shownWithPad === 0 && await controlsShown(page) === 4,
    `touch controls: ${shownBefore} shown, ${shownWithPad} while the pad plays, ` +
    `${await controlsShown(page)} after a touch`);
  await checkNoError(errors);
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
  await check(opened && kept.music === 90 && kept.sound === 100 && kept.mute === true && closed,
    `the settings by gamepad: music ${kept.music}, mute ${kept.mute}, closed ${closed}`);
  await page.evaluate(() => localStorage.removeItem('torvak-settings'));
  await checkNoError(errors);
  await page.close();
}

steps(gamepadStrikes, settingsByGamepad);
