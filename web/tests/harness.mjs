// What the browser tests share: the built site on a loopback server, Debian's Chromium driven by
// playwright-core, the page opened and ready, and vorelin-cli for the figures to compare with.
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from '../serve.mjs';

export const siteDir = process.env.VORELIN_SITE ?? new URL('../../build-web/site', import.meta.url).pathname;
export const cliPath = process.env.VORELIN_CLI ?? new URL('../../build/vorelin-cli', import.meta.url).pathname;
// The keyboard stand-in for the send tests: built beside the site, never in it.
export const standInPath = process.env.VORELIN_STAND_IN ?? new URL('../../build-web/cmake/tests/keyboard-stand-in.js', import.meta.url).pathname;
export const stylesDir = process.env.VORELIN_STYLES ?? new URL('../../../shared/styles', import.meta.url).pathname;
// The real AC7 files, beside the styles.
export const ac7Dir = process.env.VORELIN_AC7 ?? join(stylesDir, '..', 'ac7');

// Chromium from the setting or the PATH: users' browsers live in different places.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH; set CHROMIUM to the browser to test with');
}

// A closed network refuses Chromium's own connections; these keep it from making any.
const QuietFlags = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-gpu', '--disable-quic', '--autoplay-policy=no-user-gesture-required'];

// The server is closed on every path, also when the browser does not start: a server left
// listening would keep the test file's process from ever ending.
export async function startBrowser() {
  const { server, url } = await startServer(siteDir);
  let browser;
  try {
    browser = await chromium.launch({ executablePath: findChromium(), args: QuietFlags, headless: true });
  } catch (error) {
    server.close();
    throw error;
  }
  return {
    url,
    browser,
    async close() {
      try {
        await browser.close();
      } finally {
        server.close();
      }
    },
  };
}

// A new page on the site, ready for a style; errors collects every uncaught page error.
export async function openPage(site, { initScript, clock = false } = {}) {
  const context = await site.browser.newContext({ acceptDownloads: false });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  if (initScript) await page.addInitScript(initScript);
  if (clock) await page.clock.install({ time: 0 });
  await page.goto(site.url);
  await page.waitForSelector('body[data-ready="true"]');
  return { page, errors, close: () => context.close() };
}

export function realStyles() {
  return readdirSync(stylesDir).filter((name) => /\.sty$/i.test(name)).sort().map((name) => join(stylesDir, name));
}

// Every real AC7 file, in its folders, by path.
export function realAc7Files() {
  return readdirSync(ac7Dir, { recursive: true }).filter((name) => /\.ac7$/i.test(name)).sort().map((name) => join(ac7Dir, name));
}

export function tempDir(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// vorelin-cli with args: its standard output, its exit status (not a failure here) and, when it
// failed, its standard error.
export function cli(args) {
  try {
    return { status: 0, out: execFileSync(cliPath, args, { encoding: 'utf8', maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'pipe'] }) };
  } catch (error) {
    return { status: error.status, out: error.stdout ?? '', err: error.stderr ?? '' };
  }
}

// What vorelin-cli convert --json says of each input, by the input's file name; args give the
// inputs and the options beyond --json --force.
export function convertReports(args) {
  const lines = cli(['convert', '--json', '--force', ...args]).out.split('\n').filter(Boolean);
  return new Map(lines.map((line) => JSON.parse(line)).map((report) => [basename(report.file), report]));
}

// Opens a style (or a CKF or AC7 file) by the file picker and waits until the page has read it.
export async function openStyle(page, path) {
  const opens = await page.evaluate(() => Number(document.body.dataset.opens ?? 0));
  await page.setInputFiles('#style-file', path);
  await page.waitForFunction((count) => Number(document.body.dataset.opens ?? 0) > count, opens);
}

// The page's text of #messages.
export function messages(page) {
  return page.locator('#messages').innerText();
}

// The bytes of the page's download link, read from its blob, and the name it offers; null without href.
export function download(page) {
  return page.evaluate(async () => {
    const link = document.querySelector('a#download');
    const href = link?.getAttribute('href');
    if (!href) return null;
    const bytes = new Uint8Array(await (await fetch(href)).arrayBuffer());
    let binary = '';
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return { name: link.download, base64: btoa(binary), isBlob: href.startsWith('blob:') };
  });
}
