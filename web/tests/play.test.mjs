// A play through Web MIDI sends exactly the stream vorelin-cli audition --json lists for the same
// selection: every record but the rests, as its message goes on the wire, at the time its waits
// add up to, then every note off after the closing pause. A recording stand-in takes the place of
// navigator.requestMIDIAccess and Playwright's clock runs the play in milliseconds.
import assert from 'node:assert/strict';
import { basename, join } from 'node:path';
import { after, before, test } from 'node:test';
import { cli, openPage, openStyle, realAc7Files, realStyles, startBrowser, tempDir } from './harness.mjs';

const Style = realStyles().find((path) => basename(path) === '8Beat.T160.sty') ?? realStyles()[0];
// A real AC7 file of 12 elements, opened as it is.
const RealAc7 = realAc7Files().find((path) => path.includes('pack-12')) ?? realAc7Files()[0];
const ClosingPauseMs = 500;
const Rests = [0xff, 0xfc];
const ResetControllers = [123, 120, 121];
const StopControllers = [123, 120];

// The stand-in: one output that records what is sent to it, with the timestamp given.
function recordingMidi() {
  const sent = [];
  const output = {
    id: 'recorder', name: 'Recorder', manufacturer: 'tests', type: 'output', state: 'connected', connection: 'open',
    send(data, timestamp) { sent.push({ data: Array.from(data), time: timestamp ?? performance.now() }); },
    open() { return Promise.resolve(output); },
    close() { return Promise.resolve(output); },
  };
  const access = { inputs: new Map(), outputs: new Map([[output.id, output]]), sysexEnabled: false, onstatechange: null };
  window.sentMidi = sent;
  Object.defineProperty(Navigator.prototype, 'requestMIDIAccess', { value: () => Promise.resolve(access), configurable: true });
}

// The messages a pass sends, from the audition's records and waits, at times from the play's start.
function expectedPass(audition) {
  const messages = [];
  let time = 0;
  audition.records.forEach(([, status, data1, data2], index) => {
    time += audition.waits_ms[index];
    if (Rests.includes(data1) || status < 0x80 || status >= 0xf0) return;
    const one = (status & 0xf0) === 0xc0 || (status & 0xf0) === 0xd0;
    messages.push({ data: one ? [status, data1 & 0x7f] : [status, data1 & 0x7f, data2 & 0x7f], time });
  });
  return messages;
}

function resetBlock(time, controllers) {
  const block = [];
  for (let channel = 0; channel < 16; ++channel)
    for (const controller of controllers) block.push({ data: [0xb0 | channel, controller, 0], time });
  return block;
}

let site;
let temp;
let ac7File;
let ckfFile;
before(async () => {
  site = await startBrowser();
  temp = tempDir('vorelin-web-play-');
  ac7File = join(temp.dir, basename(Style, '.sty') + '.ac7');
  cli(['convert', '--format', 'ac7', '--generation', '12', '-o', ac7File, Style]);
  ckfFile = join(temp.dir, basename(Style, '.sty') + '.ckf');
  cli(['convert', '-o', ckfFile, Style]);
});
after(async () => {
  await site?.close();
  temp?.remove();
});

async function playPage(file = Style) {
  const opened = await openPage(site, { initScript: recordingMidi, clock: true });
  await opened.page.clock.pauseAt(1000);
  await opened.page.selectOption('#midi-output', 'recorder');
  await openStyle(opened.page, file);
  return opened;
}

// What each selection is in the page (chosen by its controls) and on the CLI's command line.
const Selections = [
  { what: 'a style channel', file: () => Style, args: ['--channel', '4', '9'],
    choose: async (page) => { await page.click('#sections li:nth-child(4)'); await page.click('#channels li:nth-child(10)'); } },
  { what: 'a CKF part', file: () => Style, args: ['--part', '2', '1'],
    choose: async (page) => { await page.click('#convert-ckf'); await page.click('#ckf-grid tr:nth-child(3) > :nth-child(4)'); } },
  { what: 'a CKF section', file: () => Style, args: ['--section', '3'],
    choose: async (page) => { await page.click('#convert-ckf'); await page.click('#ckf-grid tr:nth-child(1) > :nth-child(5)'); } },
  { what: 'an AC7 element', file: () => ac7File, args: ['--element', '2'],
    choose: async (page) => { await page.click('#convert-ac7-12'); await page.click('#ac7-elements li:nth-child(2)'); } },
  { what: 'an AC7 part', file: () => ac7File, args: ['--part', '2', '2'],
    choose: async (page) => {
      await page.click('#convert-ac7-12');
      await page.selectOption('#ac7-part', '2');
      await page.click('#ac7-elements li:nth-child(2)');
    } },
  // The same commands on a CKF file and a real AC7 file opened as they are.
  { what: 'a CKF part of a CKF file', open: () => ckfFile, file: () => ckfFile, args: ['--part', '2', '1'],
    choose: async (page) => { await page.click('#ckf-grid tr:nth-child(3) > :nth-child(4)'); } },
  { what: 'a CKF section of a CKF file', open: () => ckfFile, file: () => ckfFile, args: ['--section', '3'],
    choose: async (page) => { await page.click('#ckf-grid tr:nth-child(1) > :nth-child(5)'); } },
  { what: 'an element of a real AC7 file', open: () => RealAc7, file: () => RealAc7, args: ['--element', '3'],
    choose: async (page) => { await page.click('#ac7-elements li:nth-child(3)'); } },
  { what: 'a part of a real AC7 file', open: () => RealAc7, file: () => RealAc7, args: ['--part', '2', '1'],
    choose: async (page) => {
      await page.selectOption('#ac7-part', '1');
      await page.click('#ac7-elements li:nth-child(2)');
    } },
];

async function sentSince(page, start) {
  const sent = await page.evaluate(() => window.sentMidi);
  return sent.map(({ data, time }) => ({ data, time: time - start }));
}

for (const selection of Selections) {
  test(`Web MIDI plays ${selection.what} as vorelin-cli audition lists it`, async () => {
    const audition = JSON.parse(cli(['audition', '--json', ...selection.args, selection.file()]).out);
    const expected = [...expectedPass(audition), ...resetBlock(audition.total_ms + ClosingPauseMs, ResetControllers)];
    const { page, errors, close } = await playPage(selection.open?.());
    await selection.choose(page);
    const start = await page.evaluate(() => performance.now());
    await page.click('#play');
    await page.clock.runFor(audition.total_ms + ClosingPauseMs + 1000);
    const sent = await sentSince(page, start);
    assert.ok(expected.length > 16 * ResetControllers.length, 'the selection plays nothing');
    assert.deepEqual(sent, expected);
    assert.deepEqual(errors.map(String), []);
    await close();
  });
}

test('Repeat plays the pass again at its end; Stop sends what was queued, then every note off', async () => {
  const audition = JSON.parse(cli(['audition', '--json', '--section', '2', Style]).out);
  const pass = expectedPass(audition);
  const { page, errors, close } = await playPage();
  await page.click('#convert-ckf');
  await page.click('#ckf-grid tr:nth-child(1) > :nth-child(4)');
  await page.check('#repeat');
  const start = await page.evaluate(() => performance.now());
  await page.click('#play');
  const stopAt = Math.round(audition.total_ms * 1.5);
  await page.clock.runFor(stopAt);
  await page.click('#stop');
  await page.clock.runFor(audition.total_ms * 2);
  const sent = await sentSince(page, start);
  const twoPasses = [...pass, ...pass.map(({ data, time }) => ({ data, time: time + audition.total_ms }))];
  const played = sent.slice(0, sent.length - 16 * StopControllers.length);
  const stop = sent.slice(played.length);
  assert.deepEqual(played, twoPasses.slice(0, played.length), 'the passes differ from the audition');
  assert.ok(played.length > pass.length, 'no second pass');
  // Nothing queued beyond the look-ahead window; the notes off follow the last send.
  const last = played.at(-1).time;
  assert.ok(last <= stopAt + 100, `sent ${last - stopAt} ms ahead of Stop`);
  assert.deepEqual(stop, resetBlock(Math.max(stopAt, last), StopControllers));
  assert.equal(await page.isChecked('#repeat'), false);
  assert.deepEqual(errors.map(String), []);
  await close();
});
