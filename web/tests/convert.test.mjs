// Every real style gives in the page the bytes vorelin-cli convert writes, CKF and AC7 of 12 and of
// 6 elements, under the CLI's file name, with the CLI's warnings; where the CLI refuses, the page
// offers no file and says why in the CLI's words.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { after, before, test } from 'node:test';
import { convertReports, download, openStyle, messages, openPage, realStyles, startBrowser, tempDir } from './harness.mjs';

const Formats = [
  { button: '#convert-ckf', args: [] },
  { button: '#convert-ac7-12', args: ['--format', 'ac7', '--generation', '12'] },
  { button: '#convert-ac7-6', args: ['--format', 'ac7', '--generation', '6'] },
];

let site;
let temp;
before(async () => {
  site = await startBrowser();
  temp = tempDir('vorelin-web-convert-');
});
after(async () => {
  await site?.close();
  temp?.remove();
});

for (const format of Formats) {
  test(`every real style: ${format.button} gives the CLI's file or its refusal`, async () => {
    const dir = join(temp.dir, format.button.slice(1));
    const reports = convertReports(['-d', dir, ...format.args, ...realStyles()]);
    const styles = realStyles();
    assert.ok(styles.length > 0, 'no real styles to compare');
    const { page, errors, close } = await openPage(site);
    let refused = 0;
    for (const style of styles) {
      const name = basename(style);
      const report = reports.get(name);
      assert.ok(report, `the CLI said nothing of ${name}`);
      await openStyle(page, style);
      await page.click(format.button);
      const offered = await download(page);
      const shown = await messages(page);
      if (report.output) {
        assert.ok(offered, `${name}: the page offered no file (${shown})`);
        assert.ok(offered.isBlob, `${name}: the download is no blob URL`);
        assert.equal(offered.name, basename(report.output), `${name}: file name`);
        assert.ok(Buffer.from(offered.base64, 'base64').equals(readFileSync(report.output)), `${name}: bytes differ`);
      } else {
        ++refused;
        assert.equal(offered, null, `${name}: the page offered a file the CLI refused`);
        assert.ok(shown.includes(report.error.replace(style, name)), `${name}: "${report.error}" not in "${shown}"`);
      }
      for (const warning of report.warnings) assert.ok(shown.includes(warning), `${name}: warning "${warning}" not shown`);
    }
    assert.deepEqual(errors.map(String), []);
    await close();
    console.log(`${format.button}: ${styles.length} styles, ${refused} refused by both`);
  });
}
