// The pictures of the page in docs/web.md: the demo style opened and converted to CKF, the whole
// page at a laptop's width and the first screen at a phone's. Run by hand after scripts/web.sh:
//   node web/screenshot.mjs STYLE.sty OUT_DIR
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { openPage, openStyle, startBrowser } from './tests/harness.mjs';

const [style, outDir] = process.argv.slice(2);
if (!style || !outDir) {
  console.error('usage: node web/screenshot.mjs STYLE.sty OUT_DIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

const Views = [
  { name: 'web-page.png', width: 1100, height: 900, fullPage: true },
  { name: 'web-page-phone.png', width: 390, height: 844, fullPage: false },
];

const site = await startBrowser();
try {
  for (const view of Views) {
    const { page, errors, close } = await openPage(site);
    await page.setViewportSize({ width: view.width, height: view.height });
    await openStyle(page, style);
    await page.click('#convert-ckf');
    await page.waitForSelector('a#download[href]', { state: 'attached' });
    await page.screenshot({ path: join(outDir, view.name), fullPage: view.fullPage });
    if (errors.length > 0) throw errors[0];
    await close();
    console.log(`screenshot: ${join(outDir, view.name)}`);
  }
} finally {
  await site.close();
}
