// The page and the real board on one origin (torvak-board --site, a SQLite
// file of its own): the page finds the board; a record is sent with the name
// asked once and is accepted with the runner's figures; a game sent offline
// waits in IndexedDB and goes once the page is online; a replay with one key
// changed is refused with the board's reason; the player's key stays out of
// every address and of the page's text.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  holdInTurn,
  boardSteps, canvasRgb, check, checkNoError, differing, open, outcomeOf, panelShown, phones,
  runSim, setOffline, tapElement, until,
} from './helpers.mjs';

const fixtures = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'replays',
  'recorded');
const fixture = (name) => fs.readFileSync(path.join(fixtures, name), 'utf8');

// A page of its own browser context (its own records, key and sends), past
// its first frame and its look for the board, with these games in its records.
async function pageWithRecords(browser, url, replays) {
  const context = await browser.createBrowserContext();
  const { page, errors } = await open(context, `${url}?seed=7`);
  const addresses = [];
  page.on('request', (request) => addresses.push(request.url()));
  await until(page, () => document.documentElement.dataset.board !== undefined);
  await page.evaluate(async (texts) => {
    const { records } = await import('./records.js');
    for (const text of texts) await records.add(text);
  }, replays);
  await page.click('#records-button');
  await panelShown(page, 'records-panel');
  return { context, page, errors, addresses };
}

// The state line of the records' row of this game, once it reads as wanted.
const rowState = (page, kills, wanted) => until(page, ([k, w]) => {
  const row = Array.from(document.querySelectorAll('#records-panel tbody tr'))
    .find((r) => r.cells[3] && r.cells[3].textContent === k);
  const line = row && row.querySelector('.board-state');
  return line && new RegExp(w).test(line.textContent) && line.textContent;
}, [kills, wanted], 150000).then((handle) => handle.jsonValue());
// Presses Send in the records' row of this game; the name, if asked, typed
// and sent by Enter.
async function pressRowSend(page, kills, name) {
  const asked = await page.evaluate((k) => {
    const row = Array.from(document.querySelectorAll('#records-panel tbody tr'))
      .find((r) => r.cells[3] && r.cells[3].textContent === k);
    row.querySelector('[data-action=board-send]').click();
    const form = row.querySelector('.board-name');
    if (form.hidden) return false;
    form.querySelector('input').id = 'name-asked';
    return true;
  }, kills);
  if (asked) {
    await page.type('#name-asked', name);
    await page.keyboard.press('Enter');
  }
  return asked;
}

// Sent from the records: the name is asked once, the game is accepted with
// the figures the runner finds for it, and the key is 43 base64url
// characters that no address and no text of the page holds.
async function sentAndAccepted({ browser, url }) {
  const replay = fixture('fought.torvak-replay');
  const outcome = outcomeOf(replay);
  const { context, page, errors, addresses } = await pageWithRecords(browser, url, [replay]);
  await check(await page.evaluate(() => document.documentElement.dataset.board) === 'found',
    'the page finds the board at its own origin');
  await check(await pressRowSend(page, outcome.kills, 'Giant-slayer'), 'Send asks for a name first');
  const said = await rowState(page, outcome.kills, '^Accepted|^Refused');
  await check(/^Accepted: #1 of all\.$/.test(said), `the game is accepted and ranked ("${said}")`);

  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('torvak-player')));
  const run = await page.evaluate(async () => {
    const db = await new Promise((resolve) => {
      indexedDB.open('torvak-board').onsuccess = (event) => resolve(event.target.result);
    });
    const sends = await new Promise((resolve) => {
      db.transaction('sends').objectStore('sends').getAll().onsuccess = (e) => resolve(e.target.result);
    });
    return (await fetch(`/api/v1/runs/${sends[0].run}`)).json();
  });
  // The runner's own figures of the replay: its last battle frame and kills.
  const runner = runSim([], 1, replay);
  await check(runner.status === 0 && run.status === 'accepted' && run.name === 'Giant-slayer' &&
    String(run.frames) === outcome.frames && String(run.kills) === outcome.kills &&
    String(run.days) === outcome.days,
  `the board's run has the name and the runner's figures (${run.frames} frames, ${run.days} days, ` +
    `${run.kills} kills; the replay's ${outcome.frames}, ${outcome.days}, ${outcome.kills})`);
  const key = stored && stored.key;
  const text = await page.evaluate(() => document.documentElement.outerHTML + document.body.innerText);
  await check(/^[A-Za-z0-9_-]{43}$/.test(key) && stored.name === 'Giant-slayer' &&
    !text.includes(key) && !addresses.some((a) => a.includes(key)),
  'the key is 43 base64url characters, kept with the name, in no address and not in the page');

  // The name is kept: a second game goes at one press.
  const second = fixture('epitaph.torvak-replay');
  await page.evaluate(async (t) => (await import('./records.js')).records.add(t), second);
  await page.click('#records-close');
  await page.click('#records-button');
  await panelShown(page, 'records-panel');
  const askedAgain = await pressRowSend(page, outcomeOf(second).kills, 'Other');
  const again = await rowState(page, outcomeOf(second).kills, '^Accepted|^Refused');
  await check(!askedAgain && /^Accepted: #1 \(the player.s better game\) of all\.$/.test(again), `a second game at one press, no name asked ` +
    `("${again}")`);

  // The code shows only when asked for, and Start afresh makes another.
  await page.click('#settings-button');
  await check(await page.$eval('#player-code', (e) => e.hidden && e.value === ''),
    'the settings show no player code until asked');
  await page.click('#player-code-copy');
  const shown = await page.$eval('#player-code', (e) => e.value);
  await page.click('#player-afresh');
  await page.click('#player-afresh');
  const fresh = await page.evaluate(() => JSON.parse(localStorage.getItem('torvak-player')).key);
  await check(shown === key && fresh !== key && /^[A-Za-z0-9_-]{43}$/.test(fresh),
    '"Your player code" shows the key; "Start afresh" pressed twice makes a new one');
  await checkNoError(errors);
  await context.close();
}

// Offline, the game waits, kept in IndexedDB; online again, it goes.
async function offlineWaits({ browser, url }) {
  const replay = fixture('epitaph.torvak-replay');
  const kills = outcomeOf(replay).kills;
  const { context, page } = await pageWithRecords(browser, url, [replay]);
  await setOffline(page, true);
  await pressRowSend(page, kills, 'Late');
  const waiting = await rowState(page, kills, '^Waiting');
  const kept = await page.evaluate(() => new Promise((resolve) => {
    indexedDB.open('torvak-board').onsuccess = (event) => {
      event.target.result.transaction('sends').objectStore('sends').getAll().onsuccess =
        (e) => resolve(e.target.result.map((s) => s.state));
    };
  }));
  await check(/offline/.test(waiting) && kept.join() === 'waiting',
    `offline, the game waits and is kept ("${waiting}"; stored: ${kept.join()})`);
  await setOffline(page, false);
  const said = await rowState(page, kills, '^Accepted|^Refused');
  await check(/^Accepted: /.test(said), `online again, it goes by itself ("${said}")`);
  await context.close();
}

// A replay file with one key changed, opened in the page (which finds where
// it goes otherwise) and sent from its end, is refused with the board's own
// reason.
async function changedRefused({ browser, url }) {
  const replay = fixture('fought.torvak-replay');
  const changed = replay.replace(/^(\d+-\d+) Z$/m, '$1 X');
  const context = await browser.createBrowserContext();
  const { page, errors } = await open(context, url);
  await until(page, () => document.documentElement.dataset.board === 'found');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvak-board-opened-'));
  fs.writeFileSync(path.join(dir, 'changed.torvak-replay'), changed);
  await (await page.$('#replay-file')).uploadFile(path.join(dir, 'changed.torvak-replay'));
  await until(page, () => Module.torvakWaiting === true || !document.getElementById('ended').hidden,
    undefined, 600000);
  if (await page.evaluate(() => Module.torvakWaiting === true)) await page.keyboard.press('Space');
  await panelShown(page, 'ended');
  const verdict = await page.$eval('#ended .message', (m) => m.textContent);
  await page.click('#ended [data-action=board-send]');
  await page.type('#ended .board-name input', 'Cheat');
  await page.keyboard.press('Enter');
  const said = await until(page, () => {
    const line = document.querySelector('#ended .board-state');
    return line && /^(Accepted|Refused)/.test(line.textContent) && line.textContent;
  }, undefined, 150000).then((h) => h.jsonValue());
  await check(changed !== replay && /did not play/.test(verdict) &&
    /^Refused by the board: .*frame \d+/.test(said),
  `a replay with one key changed, opened and sent, is refused with the board's reason ` +
    `("${verdict}"; "${said}")`);
  fs.rmSync(dir, { recursive: true });
  await checkNoError(errors);
  await context.close();
}

// Today's game, started from the board panel and played with keys, is sent
// from its end under a name with markup: accepted on today's board with the
// runner's figures, shown there at its rank, the name as its characters, the
// player's own entry marked; the records mark the game as today's.
async function todaysGame(run) {
  const { browser, url } = run;
  const { page, errors } = await open(browser, url);
  await until(page, () => document.documentElement.dataset.board === 'found');
  await page.click('#board-button');
  await panelShown(page, 'board-panel');
  const daily = await page.evaluate(() => fetch('/api/v1/daily').then((r) => r.json()));
  const command = await page.$eval('#board-desktop', (e) => e.textContent);
  await check(command.includes(`torvak --seed ${daily.seed}`),
    `the panel gives desktop players today's seed ("${command}")`);
  await page.click('#board-play-today');
  await until(page, () => Module.torvakFrame >= 600);
  await holdInTurn(page, ['KeyZ', 'KeyC']);
  await until(page, () => Module.torvakWaiting === true, undefined, 600000);
  const epitaph = await canvasRgb(page);
  await page.keyboard.press('Space');
  await panelShown(page, 'ended');
  const replay = await page.evaluate(() => Module.FS.readFile('/torvak.replay', { encoding: 'utf8' }));
  const outcome = outcomeOf(replay);
  await check(new RegExp(`^seed ${daily.seed}$`, 'm').test(replay) && /^\d+-\d+ Z$/m.test(replay),
    `the game was played on today's seed ${daily.seed}, Z held`);
  const marked = await page.$eval('#ended tr.this-game', (r) => r.textContent);
  await check(marked.includes(`today's game of ${daily.date}`), `the records mark it as today's ` +
    `("${marked}")`);
  const name = '<b>Giant</b> & <i>co';
  await page.click('#ended [data-action=board-send]');
  await page.type('#ended .board-name input', name);
  await page.keyboard.press('Enter');
  const said = await until(page, () => {
    const line = document.querySelector('#ended .board-state');
    return line && /^(Accepted|Refused)/.test(line.textContent) && line.textContent;
  }, undefined, 150000).then((h) => h.jsonValue());
  await check(/^Accepted: #1 today, #\d+ of all\.$/.test(said), `sent, accepted, ranked ("${said}")`);
  const runner = runSim([], `e${outcome.epitaph}`, replay);
  const off = runner.rgb ? differing(epitaph, runner.rgb).length : -1;
  const entry = await page.evaluate(() => fetch('/api/v1/boards/daily/today').then((r) => r.json()));
  const first = entry.entries[0] || {};
  await check(runner.status === 0 && off === 0 && String(first.frames) === outcome.frames &&
    String(first.kills) === outcome.kills && String(first.days) === outcome.days,
  `today's board's first entry has the runner's figures (${first.frames} frames, ${first.days} days, ` +
    `${first.kills} kills; the runner ${runner.status === 0 ? 'matched every checksum' : 'refused'}, ` +
    `its epitaph ${off} pixels off the page's)`);

  await page.click('#board-button');
  await panelShown(page, 'board-panel');
  const rows = await page.$$eval('#board-panel tbody tr', (list) => list.map((r) => ({
    marked: r.classList.contains('this-game'), cells: Array.from(r.cells, (c) => c.textContent),
    markup: r.querySelectorAll('b, i').length })));
  await check(rows.length === 1 && rows[0].cells[0] === '1' && rows[0].cells[1].startsWith(name) &&
    rows[0].markup === 0 && rows[0].marked && rows[0].cells[3] === outcome.kills,
  `today's board shows it at #1, the name as text, the entry marked (${JSON.stringify(rows)})`);
  if (process.env.TORVAK_WEB_SHOTS) {
    await page.screenshot({ path: path.join(process.env.TORVAK_WEB_SHOTS, 'board.png') });
  }
  run.daily = { replay, outcome };
  await checkNoError(errors);
  await page.close();
}

// Watch plays an entry's replay as an opened replay plays: its epitaph is
// the runner's shot of it.
async function watchAnEntry({ browser, url, daily }) {
  if (!daily) {
    await check(false, 'Watch: no game of today was sent to watch');
    return;
  }
  const { page, errors } = await open(browser, url);
  await until(page, () => document.documentElement.dataset.board === 'found');
  await page.click('#board-button');
  await panelShown(page, 'board-panel');
  await page.click('#board-panel [data-action=board-watch]');
  await until(page, () => Module.torvakWaiting === true, undefined, 600000);
  const runner = runSim([], `e${daily.outcome.epitaph}`, daily.replay);
  const off = runner.rgb ? differing(await canvasRgb(page), runner.rgb).length : -1;
  await check(off === 0, `Watch plays the entry to its epitaph, the runner's shot (${off} pixels differ)`);
  await checkNoError(errors);
  await page.close();
}

// The board panel by touch in both phone layouts: opened, switched, within
// the screen, closed.
async function panelByTouch({ browser, url }) {
  for (const phone of phones) {
    const { page, cdp, errors } = await open(browser, url, { viewport: phone.viewport });
    await until(page, () => document.documentElement.dataset.board === 'found');
    await tapElement(page, cdp, '#board-button');
    await panelShown(page, 'board-panel');
    await tapElement(page, cdp, '#board-all');
    await until(page, () => document.getElementById('board-all').getAttribute('aria-pressed') === 'true' &&
      document.getElementById('board-panel').dataset.state === 'shown');
    const seen = await page.evaluate(() => {
      const box = document.getElementById('board-panel').getBoundingClientRect();
      return { rows: document.querySelectorAll('#board-panel tbody tr').length,
        inside: box.left >= 0 && box.top >= 0 && box.right <= innerWidth + 0.5 &&
          box.bottom <= innerHeight + 0.5 };
    });
    if (process.env.TORVAK_WEB_SHOTS) {
      await page.screenshot({ path: path.join(process.env.TORVAK_WEB_SHOTS, `board-${phone.name}.png`) });
    }
    await tapElement(page, cdp, '#board-close');
    const closed = await page.$eval('#board-panel', (p) => p.hidden);
    await check(seen.rows >= 1 && seen.inside && closed,
      `${phone.name}: the board panel by touch, ${seen.rows} entries, within the screen, closed`);
    await checkNoError(errors);
    await page.close();
  }
}

boardSteps(sentAndAccepted, offlineWaits, changedRefused, todaysGame, watchAnEntry, panelByTouch);
