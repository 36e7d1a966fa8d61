// On an emulated phone, in landscape and in portrait: the touch controls show
// only there, beside or under the picture and never over it; holding them is
// holding their keys, several at once; a game played by touch alone to its
// epitaph replays in the runner; then play again and the records by touch,
// and in portrait a storage that refuses the game says so and keeps the
// earlier records.
import path from 'node:path';
import {
  canvasRgb, check, checkNoError, comesTrue, differing, frameOf, framesMove, gameRow, giantBox,
  height, inside, layoutOf, meets, open, outcomeOf, panelShown, pause, phones, quietlyUntil,
  refuseStorage, runSim, runnerStill, seed, strikeFrame, tableRows, tapCanvas, tapElement, touch,
  until, width, steps,
} from './helpers.mjs';

// Holding the Z control makes the giant strike, as the key does.
async function touchControlStrikes({ browser, url }) {
  const frame = strikeFrame;
  const { page, errors, cdp } = await open(browser, `${url}?seed=${seed}&stop=${frame}`,
    { viewport: phones[0].viewport });
  await until(page, () => window.Module && Module.torvakFrame >= 1);
  await touch(page, cdp, ['Z']);
  const pressedAt = await frameOf(page);
  await until(page, () => Module.torvakStopped === true);
  await touch(page, cdp, []);
  const changed = differing(await canvasRgb(page), runnerStill(frame), giantBox).length;
  await check(pressedAt < frame && changed > 0,
    `holding the Z control from frame ${pressedAt}: ${changed} of the giant's pixels differ`);
  await checkNoError(errors);
  await page.close();
}

// On a phone in each layout, a whole game by touch alone: the layout,
// sound from a tap, two controls held at once, the epitaph and the tap
// that ends it, and the recording replayed by the runner; then the records
// and play again, by touch. In portrait the browser's storage refuses the
// game: the page says so and the earlier records stay.
async function phoneGamesByTouch({ browser, url }) {
  const stored = [];
  for (const phone of phones) {
    const refused = phone.name === 'portrait';
    const { page, errors, cdp } = await open(browser, `${url}?seed=${seed}&record=1`,
      { viewport: phone.viewport, beforeStart: refused ? refuseStorage : undefined });
    await quietlyUntil(cdp, 'window.Module && Module.torvakFrame >= 30');
    await tapCanvas(page, cdp);
    await check(await comesTrue(page, () => Module.torvakAudio &&
      Module.torvakAudio.context.state === 'running'),
      `${phone.name}: a tap starts the sound`);
    const layout = await layoutOf(page);
    const shown = layout.controls.filter((c) => c.shown);
    const overCanvas = shown.filter((c) => meets(c, layout.canvas)).map((c) => c.key);
    const outside = shown.filter((c) => !inside(c, layout.view)).map((c) => c.key);
    const c = layout.canvas;
    const aspect = (c.right - c.left) / (c.bottom - c.top);
    await check(shown.length === 4 && overCanvas.length === 0 && outside.length === 0,
      `${phone.name}: the four controls show inside the view, none over the canvas` +
      ` (over: ${overCanvas}, outside: ${outside})`);
    await check(Math.abs(aspect - width / height) < 0.02 && layout.frame.every((v) => v === '0px') &&
      inside(c, layout.view), `${phone.name}: the canvas is the picture itself, ` +
      `${(c.right - c.left).toFixed(0)} x ${(c.bottom - c.top).toFixed(0)}`);
    const sides = phone.viewport.isLandscape
      ? shown.every((k) => k.right <= c.left || k.left >= c.right) &&
        shown.filter((k) => k.right <= c.left).length === 2
      : shown.every((k) => k.top >= c.bottom);
    await check(sides, `${phone.name}: the controls stand ${phone.viewport.isLandscape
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
    await check(await comesTrue(page, () => !document.getElementById('ended').hidden),
      `${phone.name}: a tap after "PUSH ANY KEY" ends the game`);
    const replay = await page.evaluate(() => Module.FS.readFile('/torvak.replay',
      { encoding: 'utf8' }));
    const outcome = /^outcome frames (\d+) epitaph (\d+) kills (\d+)/m.exec(replay);
    await check(outcome !== null && /^ended by key$/m.test(replay) && /^\d+-\d+ Z$/m.test(replay) &&
      /^\d+-\d+ Z,C$/m.test(replay), `${phone.name}: the recording holds Z, and Z and C ` +
      `together (${outcome ? outcome[0] : 'no outcome'})`);
    if (outcome) {
      const runner = runSim([], `e${outcome[2]}`, replay);
      const off = runner.rgb ? differing(epitaph, runner.rgb) : [[-1, -1]];
      await check(runner.status === 0 && off.length === 0, `${phone.name}: the runner replays the ` +
        `touch recording, every checksum matched, and its epitaph is the page's` +
        (runner.status ? ` (exit ${runner.status}: ${runner.said.trim()})` : '') +
        (off.length ? ` (${off.length} pixels differ)` : ''));
    }
    await panelShown(page, 'ended');
    const note = await page.$eval('#ended .message', (m) => (m.hidden ? '' : m.textContent));
    if (refused) {
      await check(/refused to store this game/.test(note), `${phone.name}: a storage that refuses ` +
        `the game says so ("${note}")`);
    } else if (outcome) {
      stored.push(outcomeOf(replay));
    }
    await tapElement(page, cdp, '#play-again');
    await check(await comesTrue(page, () => document.getElementById('ended').hidden &&
      Module.torvakFrame >= 1 && Module.torvakFrame < 600) && await framesMove(page),
    `${phone.name}: a tap on Play again starts a new game`);
    await tapElement(page, cdp, '#records-button');
    await panelShown(page, 'records-panel');
    const rows = await tableRows(page, 'records-panel');
    const panel = await page.$eval('#records-panel', (e) => {
      const r = e.getBoundingClientRect();
      return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
    });
    await check(panel && stored.every((game) => gameRow(rows, game) >= 0), `${phone.name}: a tap on ` +
      `Records shows them inside the view, the earlier games kept (${rows.length} rows)`);
    await tapElement(page, cdp, '#records-close');
    await check(await comesTrue(page, () => document.getElementById('records-panel').hidden) &&
      await framesMove(page), `${phone.name}: a tap on Close goes back to the game`);
    await checkNoError(errors);
    await page.close();
  }
}

steps(touchControlStrikes, phoneGamesByTouch);
