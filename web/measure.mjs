// Figures of the page, printed, never asserted: what a first visit loads (gzipped), the time from
// opening the page to the first conversion, and each style's conversion in the page's core.
//   node web/measure.mjs [native-bench.json]   (after scripts/web.sh; the JSON of vorelin_bench
//   --benchmark_filter=BM_LoadConvertSave --benchmark_format=json, to compare with)
import { readFileSync, statSync } from 'node:fs';
import { basename, join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { openPage, openStyle, realStyles, siteDir, startBrowser } from './tests/harness.mjs';

const Repeats = 200;

const site = await startBrowser();

// A first visit: every file the page fetches until it is ready, with its size gzipped.
const context = await site.browser.newContext();
const page = await context.newPage();
const fetched = new Set();
page.on('request', (request) => fetched.add(new URL(request.url()).pathname.slice(1) || 'index.html'));
const opened = Date.now();
await page.goto(site.url);
await page.waitForSelector('body[data-ready="true"]');
const ready = Date.now() - opened;
await openStyle(page, realStyles()[0]);
await page.click('#convert-ckf');
await page.waitForSelector('a#download[href]', { state: 'attached' });
const firstConversion = Date.now() - opened;
await page.evaluate(() => navigator.serviceWorker.ready);
let total = 0;
let totalGzip = 0;
console.log('first visit loads:');
for (const file of [...fetched].sort()) {
  const bytes = readFileSync(join(siteDir, file));
  const gzip = gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  totalGzip += gzip;
  console.log(`  ${file.padEnd(24)} ${String(bytes.length).padStart(8)} B  ${String(gzip).padStart(7)} B gzipped`);
}
console.log(`  all ${fetched.size} files: ${total} B, ${totalGzip} B gzipped`);
for (const later of ['libfluidsynth-2.4.6.js', 'js-synthesizer.min.js', 'TimGM6mb.sf2']) {
  const bytes = readFileSync(join(siteDir, later));
  console.log(`  on the first play with the synthesizer: ${later} ${statSync(join(siteDir, later)).size} B, ${gzipSync(bytes, { level: 9 }).length} B gzipped`);
}
console.log(`page ready ${ready} ms after opening; first CKF offered ${firstConversion} ms after opening (style opened by the test)`);
await context.close();

// Each style's CKF conversion in the page's core (load, convert, checked file), the mean of Repeats.
const { page: timing, close } = await openPage(site);
const native = process.argv[2] ? JSON.parse(readFileSync(process.argv[2], 'utf8')).benchmarks : [];
console.log('CKF conversion per style: page (mean of 200) against native (vorelin_bench BM_LoadConvertSave):');
let ratios = [];
for (const style of realStyles()) {
  const ms = await timing.evaluate(async ({ bytes, name, repeats }) => {
    const session = new (await (await import('./core.js')).loadCore()).Session();
    session.open(name, new Uint8Array(bytes));
    // The page's clock counts tenths of a millisecond: the mean over many conversions.
    const start = performance.now();
    for (let i = 0; i < repeats; ++i) session.convertCkf();
    return (performance.now() - start) / repeats;
  }, { bytes: Array.from(readFileSync(style)), name: basename(style), repeats: Repeats });
  const bench = native.find((b) => b.name === `BM_LoadConvertSave/${basename(style)}`);
  const nativeMs = bench ? bench.real_time / (bench.time_unit === 'us' ? 1000 : bench.time_unit === 'ns' ? 1e6 : 1) : null;
  if (nativeMs) ratios.push(ms / nativeMs);
  console.log(`  ${basename(style).padEnd(34)} ${ms.toFixed(3)} ms${nativeMs ? `  native ${nativeMs.toFixed(3)} ms  ×${(ms / nativeMs).toFixed(2)}` : ''}`);
}
if (ratios.length) {
  ratios = ratios.sort((a, b) => a - b);
  console.log(`  page / native: ${ratios[0].toFixed(2)} to ${ratios.at(-1).toFixed(2)}, median ${ratios[Math.floor(ratios.length / 2)].toFixed(2)}`);
}
await close();
await site.close();
