// A site without a board (a static server) shows no board controls: the
// page looks once, past its first frame, and adds nothing.
import { check, checkNoError, open, panelShown, seed, steps, until } from './helpers.mjs';

async function noBoardNoControls({ browser, url }) {
  const { page, errors } = await open(browser, `${url}?seed=${seed}`);
  await until(page, () => document.documentElement.dataset.board !== undefined);
  await page.evaluate(async () => (await import('./records.js')).records.add(
    'torvak-replay 1\nseed 1\nended by key\noutcome frames 1600 epitaph 300 kills 3 exit 0\n'));
  await page.click('#records-button');
  await panelShown(page, 'records-panel');
  await page.click('#settings-button');
  const found = await page.evaluate(() => ({
    board: document.documentElement.dataset.board,
    controls: document.querySelectorAll('[data-action^=board], #board-settings, #ended-board').length,
    stored: ['torvak-player', 'torvak-board-seen'].filter((k) => localStorage.getItem(k) !== null),
  }));
  await check(found.board === 'none' && found.controls === 0 && found.stored.length === 0,
    `no board: no board controls and nothing stored (${JSON.stringify(found)})`);
  await checkNoError(errors);
  await page.close();
}

steps(noBoardNoControls);
