// Once loaded, the page works without the network: its service worker serves it and the core.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { download, openPage, openStyle, realStyles, startBrowser } from './harness.mjs';

let site;
before(async () => { site = await startBrowser(); });
after(async () => { await site?.close(); });

test('offline after one visit: the page loads again and converts', async () => {
  const { page, errors, close } = await openPage(site);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.context().setOffline(true);
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
  await openStyle(page, realStyles()[0]);
  await page.click('#convert-ckf');
  assert.notEqual(await download(page), null);
  assert.deepEqual(errors.map(String), []);
  await close();
});
