// The settings panel's boxes are the program's comforts, from the table of
// its options that the build writes into the site (options.js).
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { check, checkNoError, open, seed, site, steps, until } from './helpers.mjs';

const { playerOptions } = await import(pathToFileURL(path.join(site, 'options.js')).href);

// A box for each switch, labelled as the table says; one ticked is passed to
// the next game, and kept.
async function comfortsFromTheTable({ browser, url }) {
  const { page, errors } = await open(browser, `${url}?seed=${seed}&stop=30`);
  await until(page, () => window.Module && Module.torvakStopped === true);
  const switches = playerOptions.filter((option) => option.kind === 'switch');
  const boxes = await page.evaluate((list) => list.map((option) => {
    const box = document.getElementById(option.name);
    return box && box.type === 'checkbox' ? box.parentNode.textContent.trim() : null;
  }), switches);
  await page.evaluate(() => {
    document.getElementById('settings-button').click();
    document.getElementById('english-epitaph').click();
  });
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.reload()]);
  await until(page, () => window.Module && Module.torvakStopped === true);
  const args = await page.evaluate(() => Module.arguments);
  await check(switches.length >= 2 && boxes.every((label, i) => label === switches[i].label) &&
    args.includes('--english-epitaph') && !args.includes('--reduce-flashing'),
  `the comforts' boxes: ${boxes.join(', ')}; ticked, the next game starts with ${args.join(' ')}`);
  await page.evaluate(() => localStorage.removeItem('torvak-settings'));
  await checkNoError(errors);
  await page.close();
}

steps(comfortsFromTheTable);
