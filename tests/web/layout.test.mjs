// A desktop shows no touch controls; on a phone, what the first paint shows
// stays where it is once the page's script has run.
import fs from 'node:fs';
import path from 'node:path';
import {
  check, checkNoError, controlsShown, newPage, open, phones, seed, site, until, steps,
} from './helpers.mjs';

// A desktop with a mouse shows no touch controls.
async function noTouchControlsOnDesktop({ browser, url }) {
  const { page, errors } = await open(browser, `${url}?seed=${seed}&stop=30`);
  await until(page, () => window.Module && Module.torvakStopped === true);
  await page.mouse.click(100, 100);
  await check(await controlsShown(page) === 0, 'no touch controls on a desktop with a mouse');
  await checkNoError(errors);
  await page.close();
}

// What a phone's first paint shows stays where it is: the browser may paint
// the page before its script has run (on a slow line, or a busy processor),
// and the script then sizes the picture. The page without its modules,
// served in place of the whole, is that first paint; its help and the game's
// area must be where the whole page has them once the game runs, and the
// picture and its controls unseen until sized.
async function nothingMovesOnceShown({ browser, url }) {
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const modules = /<script type="module"[^>]*><\/script>\n?/g;
  if (!modules.test(html)) throw new Error('index.html: the page\'s modules were not found to leave out');
  const early = html.replace(modules, '');
  const boxes = () => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [r.left, r.top, r.width, r.height].map(Math.round).join(',');
    };
    const seen = (element) => getComputedStyle(element).visibility !== 'hidden' &&
      element.getClientRects().length > 0;
    return { stage: box('stage'), help: box('help'),
      pictureSeen: seen(document.getElementById('canvas')),
      controlsSeen: Array.from(document.querySelectorAll('.controls')).some(seen) };
  };
  for (const phone of phones) {
    const page = await newPage(browser);
    await page.setViewport(phone.viewport);
    // The site's service worker, kept by the steps before, would answer.
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on('request', (request) => (request.url() === url ?
      request.respond({ contentType: 'text/html', body: early }) : request.continue()));
    await page.goto(url);
    const before = await page.evaluate(boxes);
    await page.close();
    const { page: whole, errors } = await open(browser, `${url}?seed=${seed}&stop=30`,
      { viewport: phone.viewport });
    await until(whole, () => window.Module && Module.torvakStopped === true);
    const after = await whole.evaluate(boxes);
    await check(!before.pictureSeen && !before.controlsSeen && after.pictureSeen &&
      after.controlsSeen && before.stage === after.stage && before.help === after.help,
    `${phone.name}: nothing moves once shown: the picture and its controls show only sized, ` +
      `the game's area and the help stay (${JSON.stringify(before)} then ${JSON.stringify(after)})`);
    await checkNoError(errors);
    await whole.close();
  }
}

steps(noTouchControlsOnDesktop, nothingMovesOnceShown);
