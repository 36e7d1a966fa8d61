// The records keep the ten best games and the last one.
import {
  check, seed, until, steps,
} from './helpers.mjs';

// The records keep the ten best games, most days first, then most kills, the
// earlier first on a tie, and the last game played even when it is not among
// them. Games made up of an outcome line alone, in a browser context of
// their own so the real records stay as they are.
async function recordsKeepTheBest({ browser, url }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(`${url}?seed=${seed}&stop=1`);
  await until(page, () => window.Module && Module.torvakStopped === true);
  // [days, kills] in the order played; the two [1, 5] told apart by frames.
  const played = [[1, 5], [0, 90], [3, 1], [2, 7], [2, 9], [0, 1], [5, 0], [1, 5], [4, 4], [0, 2],
    [2, 8], [0, 0]];
  const kept = await page.evaluate(async (games) => {
    const { records } = await import('./records.js');
    let n = 0;
    for (const [days, kills] of games) {
      await records.add(`torvak-replay 1\nseed 1\nended by key\n` +
        `outcome frames ${days * 1530 + n++} epitaph 300 kills ${kills} exit 0\n`);
    }
    const list = await records.list();
    const stored = await new Promise((resolve) => {
      indexedDB.open('torvak').onsuccess = (event) => {
        const count = event.target.result.transaction('games').objectStore('games').count();
        count.onsuccess = () => resolve(count.result);
      };
    });
    const show = (g) => `${g.days}/${g.kills}/${g.frames % 1530}`;
    return { best: list.best.map(show).join(' '), last: show(list.last), stored };
  }, played);
  const best = '5/0/6 4/4/8 3/1/2 2/9/4 2/8/10 2/7/3 1/5/0 1/5/7 0/90/1 0/2/9';
  await check(kept.best === best && kept.last === '0/0/11' && kept.stored === 11,
    `the records keep the ten best and the last (${kept.best}; last ${kept.last}; ` +
    `${kept.stored} stored)`);
  await context.close();
}

steps(recordsKeepTheBest);
