// The manifest loads, and the site plays offline after one visit.
import {
  canvasRgb, check, checkNoError, differing, frameOf, open, pause, seed, setOffline, until, steps,
} from './helpers.mjs';

// The manifest, and the site played offline after this one visit.
async function manifestAndOffline({ browser, url }) {
  const { page, errors, cdp } = await open(browser, `${url}?seed=${seed}`);
  const manifest = await cdp.send('Page.getAppManifest');
  const data = JSON.parse(manifest.data || '{}');
  await check(manifest.errors.length === 0 && data.display === 'fullscreen' &&
    data.orientation === 'landscape' &&
    // Browsers offer the install only with an icon of 144 pixels or more.
    data.icons.some((icon) => parseInt(icon.sizes, 10) >= 144),
    `the manifest loads without errors (${manifest.errors.map((e) => e.message).join('; ')})`);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await setOffline(page, true);
  await page.reload({ waitUntil: 'load' });
  await until(page, () => window.Module && Module.torvakFrame >= 60, undefined, 30000)
    .catch(() => {});
  const before = await canvasRgb(page);
  await pause(300);
  await check(await frameOf(page) >= 60 && differing(before, await canvasRgb(page)).length > 0,
    `offline, the page reloads and plays (frame ${await frameOf(page)})`);
  await setOffline(page, false);
  await checkNoError(errors.filter((e) => !/request failed|ERR_INTERNET_DISCONNECTED/.test(e)));
  await page.close();
}

steps(manifestAndOffline);
