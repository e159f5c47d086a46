// Damaged styles, made here from real ones (cut short, a byte flipped), and a file above the size
// limit: the page says something for each, raises no page error, and offers a file exactly when
// vorelin-cli writes one, with the same bytes.
import assert from 'node:assert/strict';
import { readFileSync, truncateSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { after, before, test } from 'node:test';
import { convertReports, download, openStyle, messages, openPage, realStyles, startBrowser, tempDir } from './harness.mjs';

const CutFractions = [0, 0.02, 0.1, 0.25, 0.5, 0.75, 0.9, 0.99];
const CutBytes = [1, 4, 13, 14, 22];
const FlipFractions = [0.001, 0.003, 0.01, 0.05, 0.2, 0.4, 0.6, 0.8, 0.95, 0.999];
const StylesDamaged = 3;

let site;
let temp;
before(async () => {
  site = await startBrowser();
  temp = tempDir('vorelin-web-damaged-');
});
after(async () => {
  await site?.close();
  temp?.remove();
});

// The damaged copies of a style, each named after what was done to it.
function damagedCopies(style, dir) {
  const bytes = readFileSync(style);
  const stem = basename(style, '.sty');
  const copies = [];
  const cuts = new Set([...CutFractions.map((f) => Math.floor(bytes.length * f)), ...CutBytes, bytes.length - 1]);
  for (const length of cuts) {
    const path = join(dir, `${stem}.cut${length}.sty`);
    writeFileSync(path, bytes.subarray(0, length));
    copies.push(path);
  }
  for (const fraction of FlipFractions) {
    const at = Math.floor(bytes.length * fraction);
    const flipped = Buffer.from(bytes);
    flipped[at] ^= 0xff;
    const path = join(dir, `${stem}.flip${at}.sty`);
    writeFileSync(path, flipped);
    copies.push(path);
  }
  return copies;
}

test('damaged styles: a message for each, no page error, the CLI\'s CKF or none', async () => {
  const inputs = realStyles().slice(0, StylesDamaged).flatMap((style) => damagedCopies(style, temp.dir));
  const out = join(temp.dir, 'ckf');
  const reports = convertReports(['-d', out, ...inputs]);
  const { page, errors, close } = await openPage(site);
  for (const input of inputs) {
    await openStyle(page, input);
    for (const button of ['#convert-ac7-12', '#convert-ac7-6', '#convert-ckf']) {
      await page.click(button);
      assert.notEqual((await messages(page)).trim(), '', `${basename(input)} ${button}: no message`);
    }
    const offered = await download(page);
    const report = reports.get(basename(input));
    assert.ok(report, `the CLI said nothing of ${input}`);
    if (report.output) {
      assert.ok(offered, `${basename(input)}: the CLI wrote a CKF, the page offered none`);
      assert.ok(Buffer.from(offered.base64, 'base64').equals(readFileSync(report.output)), `${basename(input)}: bytes differ`);
    } else {
      assert.equal(offered, null, `${basename(input)}: the page offered a CKF the CLI refused`);
    }
  }
  assert.deepEqual(errors.map(String), []);
  await close();
  console.log(`${inputs.length} damaged inputs`);
});

test('a file above the style size limit is refused with a message, the open style kept', async () => {
  const { page, errors, close } = await openPage(site);
  const limit = await page.evaluate(async () => (await import('./core.js')).loadCore().then((core) => core.maxStyleFileBytes()));
  const big = join(temp.dir, 'big.sty');
  writeFileSync(big, '');
  truncateSync(big, limit + 1);
  await openStyle(page, realStyles()[0]);
  const sections = await page.locator('#sections li').count();
  await openStyle(page, big);
  assert.match(await messages(page), /larger than a style can be.*not read/);
  assert.equal(await page.locator('#sections li').count(), sections);
  await page.click('#convert-ckf');
  assert.notEqual(await download(page), null, 'the style opened before is no longer converted');
  assert.deepEqual(errors.map(String), []);
  await close();
});
