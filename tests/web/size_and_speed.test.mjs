// The site's gzipped size, at most 2 MB, and the frame rates at 4x CPU
// throttling, printed only.
import {
  check, checkNoError, framesPerSecond, open, seed, site, siteSize, steps,
} from './helpers.mjs';

// The site's size as a player downloads it.
async function siteSizeIsSmall() {
  const rows = siteSize();
  console.log(rows.map(([name, bytes, gz]) =>
    `     ${name.padEnd(24)} ${String(bytes).padStart(9)} ${String(gz).padStart(9)}`).join('\n'));
  const total = rows[rows.length - 1][2];
  await check(total <= 2000000, `the site is ${(total / 1e6).toFixed(2)} MB gzipped (at most 2 MB)`);
}

// Frames a second at 4x CPU throttling, as on a phone's processor.
async function frameRatesThrottled({ browser, url }) {
  for (const [what, query] of [['the usual start', `?seed=${seed}`],
    ['a crowd of 2000', '?crowd=2000']]) {
    const { page, errors, cdp } = await open(browser, `${url}${query}`);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const fps = await framesPerSecond(page);
    console.log(`     ${fps.toFixed(1)} frames a second at 4x CPU throttling: ${what}`);
    await checkNoError(errors);
    await page.close();
  }
}

steps(siteSizeIsSmall, frameRatesThrottled);
