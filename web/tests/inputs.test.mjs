// CKF and AC7 files opened in the page as vorelin-cli takes them: the kind told by the core as the
// CLI tells it, by name and by bytes; a real AC7 file listed as ac7-info lists it, sent as it is
// and refused in the core's words; a CKF file converted to AC7 as vorelin-cli convert converts it,
// and on the way to the keyboard as vorelin-cli send does; damaged copies refused with the reader's
// problems. Every file is a real one read in place, or made from one in a temporary folder.
import assert from 'node:assert/strict';
import { copyFileSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { after, before, test } from 'node:test';
import { Keyboard, Slot, cliRefusal, finish, heardActs, sendPage, storedIn } from './fake-keyboard.mjs';
import { cli, convertReports, download, messages, openPage, openStyle, realAc7Files, realStyles, startBrowser, tempDir } from './harness.mjs';

const TwelveElements = 12;
const SixElements = 6;
// Each send runs a whole session with its read-back: a spread of the 12-element files, evenly
// over their sizes, the smallest and the largest among them.
const FilesSent = 12;
const PacketBytes = 128;
const Conversions = [
  { button: '#convert-ac7-12', generation: '12' },
  { button: '#convert-ac7-6', generation: '6' },
];

let site;
let temp;
let ckfDir;
let infos; // ac7-info of every real AC7 file, by path
before(async () => {
  site = await startBrowser();
  temp = tempDir('vorelin-web-inputs-');
  ckfDir = join(temp.dir, 'ckf');
  cli(['convert', '--force', '-d', ckfDir, ...realStyles()]);
  infos = ac7Infos(realAc7Files());
});
after(async () => {
  await site?.close();
  temp?.remove();
});

// What ac7-info says of each file: its element lines as printed, its element count and problems.
function ac7Infos(files) {
  const infoOf = new Map();
  for (const line of cli(['ac7-info', '--json', ...files]).out.split('\n').filter(Boolean)) {
    const report = JSON.parse(line);
    infoOf.set(report.file, { count: report.elements_count, problems: report.problems, lines: [] });
  }
  let current = null;
  for (const line of cli(['ac7-info', ...files]).out.split('\n')) {
    if (line.startsWith('file: ')) current = infoOf.get(line.slice('file: '.length));
    else if (line.startsWith('element ')) current.lines.push(line);
  }
  return infoOf;
}

function ckfFiles() {
  return readdirSync(ckfDir).filter((name) => name.endsWith('.ckf')).sort().map((name) => join(ckfDir, name));
}

function twelveElementFiles() {
  return [...infos].filter(([, info]) => info.count === TwelveElements && info.problems.length === 0).map(([path]) => path);
}

// The page's view of what it opened: the kind the core told, the lists and the buttons.
function shown(page) {
  return page.evaluate(() => ({
    kind: document.body.dataset.kind,
    elements: [...document.querySelectorAll('#ac7-elements li')].map((item) => item.textContent),
    sectionsShown: !document.querySelector('#sections').closest('.panel').hidden,
    gridRows: document.querySelectorAll('#ckf-grid tr').length,
    toCkf: !document.querySelector('#convert-ckf').disabled,
    toAc7: !document.querySelector('#convert-ac7-12').disabled && !document.querySelector('#convert-ac7-6').disabled,
  }));
}

test('the file picker offers styles, CKF and AC7 files', async () => {
  const { page, errors, close } = await openPage(site);
  const accept = (await page.getAttribute('input[type=file]#style-file', 'accept')).split(',');
  for (const ending of ['.sty', '.ckf', '.ac7']) assert.ok(accept.includes(ending), `${ending} not in ${accept}`);
  assert.deepEqual(errors.map(String), []);
  await close();
});

// Copies under names that say one kind or none; the CLI's convert reports the kind it took.
const Kinds = [
  { what: 'a real AC7 file, named .AC7', from: () => twelveElementFiles()[0], name: null },
  { what: 'AC7 bytes under a style\'s name', from: () => twelveElementFiles()[0], name: 'ac7-bytes.sty' },
  { what: 'a CKF file', from: () => ckfFiles()[0], name: null },
  { what: 'CKF bytes under a style\'s name', from: () => ckfFiles()[0], name: 'ckf-bytes.STY' },
  { what: 'a CKF file named in capitals', from: () => ckfFiles()[0], name: 'CAPITALS.CKF' },
  { what: 'a style', from: () => realStyles()[0], name: null },
  { what: 'a style named .ckf', from: () => realStyles()[0], name: 'style-bytes.ckf' },
  { what: 'a style named .Ac7', from: () => realStyles()[0], name: 'style-bytes.Ac7' },
];

test('each file is taken for what vorelin-cli convert takes it, by its name and its bytes', async () => {
  const { page, errors, close } = await openPage(site);
  for (const { what, from, name } of Kinds) {
    const path = join(temp.dir, name ?? basename(from()));
    copyFileSync(from(), path);
    const report = JSON.parse(cli(['convert', '--json', '--format', 'ac7', '--force', '-d', join(temp.dir, 'kinds'), path]).out);
    await openStyle(page, path);
    const view = await shown(page);
    assert.equal(view.kind, report.kind, what);
    assert.equal(view.sectionsShown, report.kind === 'style', `${what}: the section list`);
    assert.equal(view.toCkf, report.kind === 'style', `${what}: To CKF`);
    assert.equal(view.toAc7, report.kind !== 'ac7', `${what}: To AC7`);
    if (report.kind === 'ckf' && report.output) assert.equal(view.gridRows, 6, `${what}: the grid`);
  }
  assert.deepEqual(errors.map(String), []);
  await close();
});

test('every real AC7 file: the page lists ac7-info\'s element lines, or refuses it with its problems', async () => {
  const { page, errors, close } = await openPage(site);
  const counted = { [TwelveElements]: 0, [SixElements]: 0, refused: 0 };
  for (const [path, info] of infos) {
    const name = basename(path);
    await openStyle(page, path);
    const view = await shown(page);
    const text = await messages(page);
    assert.equal(view.kind, 'ac7', name);
    if (info.problems.length === 0) {
      ++counted[info.count];
      assert.deepEqual(view.elements, info.lines, name);
      assert.equal(text, '', `${name}: ${text}`);
    } else {
      ++counted.refused;
      assert.deepEqual(view.elements, [], name);
      assert.ok(text.includes(`${name}: not an AC7 file the program can read`), text);
      for (const problem of info.problems) assert.ok(text.includes(`Problem: ${problem}`), `${name}: ${problem}`);
    }
    assert.equal(await download(page), null, `${name}: a file was offered`);
  }
  assert.deepEqual(errors.map(String), []);
  await close();
  assert.ok(counted[TwelveElements] > 0 && counted[SixElements] > 0, JSON.stringify(counted));
  console.log(`AC7 files listed: ${JSON.stringify(counted)}`);
});

// The cut and flipped copies of one real file, each named after what was done to it.
function damagedCopies(file) {
  const bytes = readFileSync(file);
  const copies = [];
  for (const length of [0, 3, 20, 28, Math.floor(bytes.length / 2), bytes.length - 1]) {
    const path = join(temp.dir, `cut${length}.ac7`);
    writeFileSync(path, bytes.subarray(0, length));
    copies.push(path);
  }
  for (const at of [0, 5, 12, 40, Math.floor(bytes.length / 3), Math.floor(bytes.length * 0.9)]) {
    const flipped = Buffer.from(bytes);
    flipped[at] ^= 0xff;
    const path = join(temp.dir, `flip${at}.ac7`);
    writeFileSync(path, flipped);
    copies.push(path);
  }
  return copies;
}

test('damaged AC7 copies: ac7-info\'s problems in the page, no page error, no elements', async () => {
  const copies = damagedCopies(twelveElementFiles()[0]);
  const damaged = ac7Infos(copies);
  const { page, errors, close } = await openPage(site);
  let refused = 0;
  for (const copy of copies) {
    const info = damaged.get(copy);
    await openStyle(page, copy);
    const text = await messages(page);
    const view = await shown(page);
    if (info.problems.length === 0) {
      assert.deepEqual(view.elements, info.lines, basename(copy));
      continue;
    }
    ++refused;
    assert.deepEqual(view.elements, [], basename(copy));
    for (const problem of info.problems) assert.ok(text.includes(`Problem: ${problem}`), `${basename(copy)}: ${problem}`);
  }
  assert.ok(refused >= copies.length / 2, `only ${refused} of ${copies.length} copies were damaged`);
  assert.deepEqual(errors.map(String), []);
  await close();
});

test('real AC7 files of 12 elements sent are in the user rhythm byte for byte', async () => {
  const twelve = twelveElementFiles().sort((a, b) => readFileSync(a).length - readFileSync(b).length);
  const step = (twelve.length - 1) / (FilesSent - 1);
  const sent = [...new Set(Array.from({ length: FilesSent }, (_, i) => twelve[Math.round(i * step)]))];
  const { page, errors, close } = await sendPage(site);
  await page.fill('#slot', String(Slot));
  for (const file of sent) {
    const expected = readFileSync(file);
    await openStyle(page, file);
    await finish(page, '#send', 'sends');
    const packets = Math.ceil(expected.length / PacketBytes);
    const outcome = `${basename(file)}: sent to user rhythm ${Slot} on ${Keyboard}, ${expected.length} bytes in ${packets} packets, read back identical`;
    assert.ok((await messages(page)).includes(outcome), await messages(page));
    assert.ok(Buffer.from(await storedIn(page, Slot)).equals(expected), `${basename(file)}: the bytes stored differ`);
  }
  assert.deepEqual(errors.map(String), []);
  await close();
  console.log(`AC7 files sent: ${sent.length} of ${twelve.length}`);
});

// Refused as vorelin-cli send refuses the same file, before the browser is asked for the ports.
const Refusals = [
  { what: 'a real AC7 file of 6 elements', file: () => [...infos].find(([, info]) => info.count === SixElements && info.problems.length === 0)[0] },
  { what: 'a real .AC7 file that holds no AC7 rhythm', file: () => [...infos].find(([, info]) => info.count === 0)[0] },
  { what: 'an AC7 file cut short', file: () => {
    const path = join(temp.dir, 'short.ac7');
    const bytes = readFileSync(twelveElementFiles()[0]);
    writeFileSync(path, bytes.subarray(0, bytes.length - 1));
    return path;
  } },
];

for (const refusal of Refusals) {
  test(`${refusal.what} sent is refused with the core's words and nothing is sent`, async () => {
    const file = refusal.file();
    const expected = cliRefusal(Slot, file);
    const { page, errors, close } = await sendPage(site);
    await openStyle(page, file);
    await page.fill('#slot', String(Slot));
    await finish(page, '#send', 'sends');
    const text = await messages(page);
    assert.ok(text.includes(expected), `"${expected}" not in "${text}"`);
    assert.deepEqual(await heardActs(page), []);
    assert.equal(await page.evaluate(() => window.sysexAsked), 0, 'the browser was asked for the ports');
    assert.deepEqual(errors.map(String), []);
    await close();
  });
}

// What vorelin-cli convert made of each CKF file for one generation: its report by input name.
function cliReports(generation) {
  return convertReports(['--format', 'ac7', '--generation', generation, '-d', join(temp.dir, `ac7-${generation}`), ...ckfFiles()]);
}

for (const { button, generation } of Conversions) {
  test(`every CKF file made of the real styles: ${button} gives vorelin-cli convert's file`, async () => {
    const reports = cliReports(generation);
    const files = ckfFiles();
    assert.ok(files.length > 0, 'vorelin-cli made no CKF file');
    const { page, errors, close } = await openPage(site);
    let refused = 0;
    for (const file of files) {
      const name = basename(file);
      const report = reports.get(name);
      assert.equal(report?.kind, 'ckf', name);
      await openStyle(page, file);
      const view = await shown(page);
      assert.ok(!view.toCkf && view.toAc7 && view.gridRows === 6, `${name}: ${JSON.stringify(view)}`);
      await page.click(button);
      const offered = await download(page);
      const text = await messages(page);
      if (report.output) {
        assert.ok(offered, `${name}: the page offered no file (${text})`);
        assert.equal(offered.name, basename(report.output), `${name}: file name`);
        assert.ok(Buffer.from(offered.base64, 'base64').equals(readFileSync(report.output)), `${name}: bytes differ`);
      } else {
        ++refused;
        assert.equal(offered, null, `${name}: the page offered a file the CLI refused`);
        assert.ok(text.includes(report.error.replace(file, name)), `${name}: "${report.error}" not in "${text}"`);
      }
      for (const warning of report.warnings) assert.ok(text.includes(`Warning: ${warning}`), `${name}: warning "${warning}" not shown`);
    }
    assert.deepEqual(errors.map(String), []);
    await close();
    console.log(`${button}: ${files.length} CKF files, ${refused} refused by both`);
  });
}

test('a CKF file sent is converted on the way as vorelin-cli send converts it', async () => {
  const reports = cliReports('12');
  const file = ckfFiles().find((path) => reports.get(basename(path)).output);
  const converted = JSON.parse(cli(['convert', '--json', '--force', '--format', 'ac7', '-d', join(temp.dir, 'sent'), file]).out);
  const expected = readFileSync(converted.output);
  const { page, errors, close } = await sendPage(site);
  await openStyle(page, file);
  await page.fill('#slot', String(Slot));
  await finish(page, '#send', 'sends');
  const text = await messages(page);
  assert.ok(text.includes(`${basename(converted.output)}: sent to user rhythm ${Slot} on ${Keyboard}`), text);
  assert.ok(Buffer.from(await storedIn(page, Slot)).equals(expected), 'the bytes stored differ');
  for (const warning of converted.warnings) assert.ok(text.includes(`Warning: ${warning}`), warning);
  assert.deepEqual(errors.map(String), []);
  await close();
});
