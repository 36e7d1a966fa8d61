// A whole game played with keys in the page, recorded there, replays in the
// runner with every checksum matched, and its last frame, the epitaph, is the
// runner's; Alt+Enter and F11 switch full screen and answer nothing; a key
// then ends the game with the epitaph left on screen. After it: the records
// table with the game marked, play again by a key, the game held while the
// window is away or a panel is open, the game's replay downloaded from the
// records and replayed by the runner, the records after a reload and
// offline, an unreadable record set aside. Replays opened through the file
// input: a real game's shown to its epitaph as the runner shows it, a changed
// one's frame and a malformed one's line said, the records untouched.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  holdInTurn,
  canvasFit, canvasRgb, check, checkNoError, comesTrue, desktopReplay, differing, downloaded,
  frameOf, framesMove, gameRow, open, outcomeOf, panelShown, pause, runSim, seed, setOffline,
  tableRows, until, width, steps,
} from './helpers.mjs';

// A whole game with keys, recorded in the page: the runner replays the
// recording with every checksum matched, and the epitaph that stays on
// the canvas is the runner's last epitaph frame.
async function wholeGameWithKeys(run) {
  const { browser, url } = run;
  const { page, errors } = await open(browser, `${url}?seed=${seed}&record=1`);
  // Each attack held in turn once enemies are near, two seconds each.
  await until(page, () => window.Module && Module.torvakFrame >= 900);
  await holdInTurn(page, ['KeyZ', 'KeyX', 'KeyC', 'KeyV']);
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
  await check(full && fit.shown[0] === fit.best[0] && fit.shown[1] === fit.best[1] &&
    fit.best[0] > width,
    `Alt+Enter: full screen, the canvas ${fit.shown.join(' x ')} (largest whole step ` +
    `${fit.best.join(' x ')})`);
  await page.keyboard.press('F11');
  await check(await comesTrue(page, () => document.fullscreenElement === null),
    'F11: back in the page');
  await page.keyboard.press('Alt');
  await pause(500);
  const stillWaiting = await page.evaluate(() => Module.torvakWaiting === true &&
    document.getElementById('ended').hidden);
  await check(stillWaiting, 'neither the switch nor Alt answers "PUSH ANY KEY"');

  await page.keyboard.press('Space');
  await check(await comesTrue(page, () => !document.getElementById('ended').hidden),
    'a key after "PUSH ANY KEY" ends the game and the end note shows');
  const frames = await frameOf(page);
  await pause(500);
  await check(differing(epitaph, await canvasRgb(page)).length === 0 && frames === await frameOf(page),
    'the epitaph stays on the canvas after the end');
  const replay = await page.evaluate(() => Module.FS.readFile('/torvak.replay', { encoding: 'utf8' }));
  const outcome = /^outcome frames (\d+) epitaph (\d+) kills (\d+)/m.exec(replay);
  await check(outcome !== null && /^ended by key$/m.test(replay) && /^\d+-\d+ Z$/m.test(replay) &&
    outcome[3] > 0, `the page recorded the game: Z held, enemies killed, ended by key ` +
    `(${outcome ? outcome[0] : 'no outcome'})`);
  if (outcome) {
    const runner = runSim([], `e${outcome[2]}`, replay);
    await check(runner.status === 0, `the runner replays the page's recording, every checksum matched` +
      (runner.status ? ` (exit ${runner.status}: ${runner.said.trim()})` : ''));
    const off = runner.rgb ? differing(epitaph, runner.rgb) : [[-1, -1]];
    await check(off.length === 0, `epitaph frame ${outcome[2]} after ${outcome[1]} frames of battle ` +
      `is the runner's shot of the replay` + (off.length ? ` (${off.length} pixels differ)` : ''));
    run.keysGame = { replay, outcome: outcomeOf(replay) };
    await afterTheGame(run, page);
  }
  await checkNoError(errors.filter((e) => !/request failed|ERR_INTERNET_DISCONNECTED/.test(e)));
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
  await check(marked.length === 1 && gameRow(marked, outcome) === 0 &&
    marked[0].cells[2] === `${outcome.days} days, ${outcome.days} nights`,
    `after the game the records show it marked (${marked.map((r) => r.cells.join(' | '))})`);

  await page.keyboard.press('Enter');
  const again = await comesTrue(page, () => document.getElementById('ended').hidden &&
    Module.torvakFrame >= 1 && Module.torvakFrame < 600);
  await check(again && await framesMove(page), 'Enter at the end plays again without a reload');

  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const held = await comesTrue(page, () => Module.torvakHeld === true);
  const stood = held && !(await framesMove(page));
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await check(stood && await framesMove(page), 'the game holds while the window has lost focus, ' +
    'and goes on when it comes back');

  await page.click('#records-button');
  await panelShown(page, 'records-panel');
  const heldByPanel = !(await framesMove(page));
  const rows = await tableRows(page, 'records-panel');
  const at = gameRow(rows, outcome);
  await check(at >= 0 && heldByPanel, `the Records button shows the game while the next one holds ` +
    `(${rows.length} rows)`);
  if (at >= 0) {
    const file = await downloaded(browser, () => page.evaluate((i) => document
      .querySelectorAll('#records-panel tbody tr')[i].querySelector('[data-action=download]').click(), at));
    const runner = file ? runSim([], `e${outcome.epitaph}`, file.text) : { status: -1, said: '' };
    await check(file && /^torvak-\d{4}-\d\d-\d\d-\d+days-\d+kills\.torvak-replay$/.test(file.name) &&
      file.text === replay && runner.status === 0, `its replay downloads as ` +
      `${file ? file.name : 'nothing'} and the runner replays it, every checksum matched` +
      (runner.status ? ` (exit ${runner.status}: ${runner.said.trim()})` : ''));
  }
  await page.keyboard.press('Escape');
  await check(await comesTrue(page, () => document.getElementById('records-panel').hidden) &&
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
    await check(gameRow(await tableRows(page, 'records-panel'), outcome) >= 0,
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
  await check(/could not be read and was set aside/.test(said) && aside === 1 &&
    gameRow(await tableRows(page, 'records-panel'), outcome) >= 0,
    `an unreadable record is set aside and said ("${said}"), the game still listed`);
}

// A replay opened through the page's file input plays as the runner plays
// it: a real game's, to its epitaph, pixel for pixel; a changed one says at
// which frame it went otherwise, a malformed one at which line; neither
// touches the records.
async function replaysOpened({ browser, url, keysGame }) {
  if (!keysGame) {
    await check(false, 'replays opened in the page: no game with keys was recorded to open');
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
  await check(off.length === 0, `a replay ${desktop.from}, opened in the page, shows its epitaph as ` +
    `the runner's frame e${outcome.epitaph}` + (off.length ? ` (${off.length} pixels differ)` : ''));
  await page.keyboard.press('Space');
  await panelShown(page, 'ended');
  let said = await page.$eval('#ended .message', (m) => m.textContent);
  await check(/friend\.torvak-replay played as it was recorded/.test(said), `then it says so ("${said}")`);

  const changed = desktop.text.replace(/^check 120 ([0-9a-f]{16})$/m,
    (line, sum) => `check 120 ${sum.replace(/^./, (c) => (c === '0' ? '1' : '0'))}`);
  await opened('changed.torvak-replay', changed);
  await until(page, () => Module.torvakWaiting === true || !document.getElementById('ended').hidden,
    undefined, 600000);
  if (await page.evaluate(() => Module.torvakWaiting === true)) await page.keyboard.press('Space');
  await panelShown(page, 'ended');
  said = await page.$eval('#ended .message', (m) => m.textContent);
  await check(/changed\.torvak-replay: frame 120: /.test(said), `a changed replay says where ("${said}")`);

  await opened('broken.torvak-replay', desktop.text.replace(/^seed .*$/m, 'seed many'));
  await panelShown(page, 'ended');
  said = await page.$eval('#ended .message', (m) => m.textContent);
  await check(/broken\.torvak-replay, line 2: /.test(said), `a malformed replay says which line ("${said}")`);
  await check(await recordsNow() === before, 'the replays left the records as they were');
  fs.rmSync(dir, { recursive: true });
  await checkNoError(errors);
  await page.close();
}

steps(wholeGameWithKeys, replaysOpened);
