// The page and the real board on one origin (torvak-board --site, a SQLite
// file of its own): the page finds the board; a record is sent with the name
// asked once and is accepted with the runner's figures; a game sent offline
// waits in IndexedDB and goes once the page is online; a replay with one key
// changed is refused with the board's reason; the player's key stays out of
// every address and of the page's text.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  boardSteps, check, checkNoError, open, outcomeOf, panelShown, runSim, setOffline, until,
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

// A replay with one key changed is refused with the board's own reason.
async function changedRefused({ browser, url }) {
  const replay = fixture('fought.torvak-replay');
  const changed = replay.replace(/^(\d+-\d+) Z$/m, '$1 X');
  const kills = outcomeOf(replay).kills;
  const { context, page, errors } = await pageWithRecords(browser, url, [changed]);
  await pressRowSend(page, kills, 'Cheat');
  const said = await rowState(page, kills, '^Accepted|^Refused');
  await check(changed !== replay && /^Refused by the board: .*frame \d+/.test(said),
    `a replay with one key changed is refused with the board's reason ("${said}")`);
  await checkNoError(errors);
  await context.close();
}

boardSteps(sentAndAccepted, offlineWaits, changedRefused);
