// The keys, by their place on the keyboard: holding Z makes the giant strike,
// and on AZERTY the key at Z's place does so too, the legend naming it W.
import {
  canvasRgb, check, checkNoError, differing, frameOf, giantBox, open, runnerStill, seed,
  strikeFrame, until, steps,
} from './helpers.mjs';

// Holding Z: the giant strikes where, without keys, it stands still.
async function holdingZStrikes({ browser, url }) {
  const frame = strikeFrame;
  const { page, errors } = await open(browser, `${url}?seed=${seed}&stop=${frame}`);
  await until(page, () => window.Module && typeof Module.torvakFrame === 'number');
  await page.keyboard.down('KeyZ');
  const pressedAt = await frameOf(page);
  await until(page, () => Module.torvakStopped === true);
  await page.keyboard.up('KeyZ');
  const web = await canvasRgb(page);
  const still = runnerStill(frame);
  const changed = differing(web, still, giantBox).length;
  await check(pressedAt < frame && changed > 0,
    `holding Z from frame ${pressedAt}: ${changed} of the giant's pixels differ at frame ${frame}`);
  await checkNoError(errors);
  await page.close();
}

// On AZERTY the key at Z's place prints W: once pressed, the legend names
// it W, and holding it strikes as Z does.
async function azertyKeyStrikes({ browser, url }) {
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
  const changed = differing(await canvasRgb(page), runnerStill(frame), giantBox).length;
  await check(legend === 'WXCV' && pressedAt < frame && changed > 0,
    `AZERTY: the legend reads ${legend}; W held from frame ${pressedAt}: ` +
    `${changed} of the giant's pixels differ at frame ${frame}`);
  await checkNoError(errors);
  await page.close();
}

steps(holdingZStrikes, azertyKeyStrikes);
