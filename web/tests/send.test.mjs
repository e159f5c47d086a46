// Sending to the keyboard from the page: the keyboard is the core tests' own stand-in, compiled to
// WebAssembly and put behind a fake navigator.requestMIDIAccess, so the page talks through its Web
// MIDI ports to the same keyboard the core's tests talk to; the stand-in keeps what it stores and
// every message it heard. Playwright's clock runs the waits of a session in milliseconds.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { after, before, test } from 'node:test';
import { Act, Keyboard, LongEnoughMs, Slot, cliRefusal, finish, heardActs, sendPage as keyboardPage, storedIn } from './fake-keyboard.mjs';
import { cli, messages, openStyle, realStyles, siteDir, standInPath, startBrowser, tempDir } from './harness.mjs';

const Style = realStyles().find((path) => basename(path) === '8Beat.T160.sty') ?? realStyles()[0];
// A style that converts to no AC7 file at all.
const NoVariations = realStyles().find((path) => basename(path).startsWith('blank.'));

let site;
let temp;
let ac7File;
before(async () => {
  site = await startBrowser();
  temp = tempDir('vorelin-web-send-');
  ac7File = join(temp.dir, basename(Style, '.sty') + '.ac7');
  cli(['convert', '--format', 'ac7', '--generation', '12', '-o', ac7File, Style]);
});
after(async () => {
  await site?.close();
  temp?.remove();
});

const sendPage = (options) => keyboardPage(site, options);

const Sends = [
  { what: 'after To AC7, 12 elements, read back', verify: true, convert: '#convert-ac7-12' },
  { what: 'converted on the way, read back', verify: true, convert: null },
  { what: 'without the read-back', verify: false, convert: '#convert-ac7-12' },
];

for (const send of Sends) {
  test(`a style sent ${send.what} is in the user rhythm byte for byte`, async () => {
    const expected = readFileSync(ac7File);
    const converted = JSON.parse(cli(['convert', '--json', '--force', '--format', 'ac7', '--generation', '12',
      '-o', join(temp.dir, 'warnings.ac7'), Style]).out);
    const { page, errors, close } = await sendPage();
    await openStyle(page, Style);
    if (send.convert) await page.click(send.convert);
    await page.fill('#slot', String(Slot));
    await page.setChecked('#verify', send.verify);
    await finish(page, '#send', 'sends');
    const shown = await messages(page);
    const packets = Math.ceil(expected.length / 128);
    const outcome = `${basename(ac7File)}: sent to user rhythm ${Slot} on ${Keyboard}, ${expected.length} bytes in ${packets} packets`;
    assert.ok(shown.includes(outcome + (send.verify ? ', read back identical' : '')), shown);
    assert.deepEqual(await storedIn(page, Slot), Array.from(expected));
    const acts = await heardActs(page);
    assert.equal(acts.filter((act) => act === Act.Hbs).length, packets);
    assert.equal(acts.includes(Act.Hbr), send.verify, 'read back or not as asked');
    assert.equal(await page.evaluate(() => window.standIn.inSession()), false, 'the session was left open');
    if (!send.convert) {
      assert.ok(converted.warnings.length > 0, 'the style converts without warnings');
      assert.ok(shown.indexOf(outcome) < shown.indexOf('Warning: '), 'the warnings hide the outcome');
      for (const warning of converted.warnings) assert.ok(shown.includes(`Warning: ${warning}`), warning);
    }
    assert.equal(await page.locator('#send-progress').evaluate((bar) => bar.value === bar.max), true);
    assert.deepEqual(errors.map(String), []);
    await close();
  });
}

// Each is refused in the CLI's words for the same request, before the browser is asked for ports.
const Refusals = [
  { what: 'a slot below the user rhythms', slot: '293', expected: () => cliRefusal(293, ac7File) },
  { what: 'a slot above them', slot: '344', expected: () => cliRefusal(344, ac7File) },
  { what: 'no slot', slot: '', expected: () => 'Give the number of a user rhythm: the keyboards keep user rhythms 294 to 343.' },
  { what: 'a conversion to 6 elements', slot: String(Slot), convert: '#convert-ac7-6',
    expected: () => {
      const six = join(temp.dir, 'six', basename(ac7File));
      mkdirSync(join(temp.dir, 'six'), { recursive: true });
      cli(['convert', '--format', 'ac7', '--generation', '6', '--force', '-o', six, Style]);
      return cliRefusal(Slot, six);
    } },
  { what: 'a style with no AC7 file in it', slot: String(Slot), style: NoVariations, expected: () => cliRefusal(Slot, NoVariations) },
  { what: 'no style open', slot: String(Slot), open: false, expected: () => 'no style is open: open one first' },
];

for (const refusal of Refusals) {
  test(`${refusal.what} is refused with the core's words and nothing is sent`, async () => {
    const expected = refusal.expected();
    const { page, errors, close } = await sendPage();
    if (refusal.open !== false) await openStyle(page, refusal.style ?? Style);
    if (refusal.convert) await page.click(refusal.convert);
    await page.fill('#slot', refusal.slot);
    await finish(page, '#send', 'sends');
    const shown = await messages(page);
    assert.ok(shown.includes(expected), `"${expected}" not in "${shown}"`);
    assert.deepEqual(await heardActs(page), []);
    assert.equal(await page.evaluate(() => window.sysexAsked), 0, 'the browser was asked for the ports');
    assert.deepEqual(errors.map(String), []);
    await close();
  });
}

// The keyboard's faults: the failure in the core's words, and no success.
const Faults = [
  { what: 'rejects a packet', fault: ['reject', Act.Hbs, 2, 1], says: /RJC \(reject\).*packet 3 of \d+/ },
  { what: 'answers ERR to every try of a packet', fault: ['err', Act.Hbs, 1, 3], says: /did not take packet 2 of \d+: it answered ERR .* to all 3 tries/ },
  { what: 'does not answer the start', fault: ['no-answer', Act.Sbs, 0, 1], says: /No answer came from the keyboard in 4000 ms .*\(SBS\)/ },
  { what: 'sends back a damaged copy', fault: ['bad-crc', Act.Hbs, 0, 3], says: /Packet 1 from the keyboard came damaged 3 times/ },
];

for (const { what, fault, says } of Faults) {
  test(`a keyboard that ${what} gives the failure and no success`, async () => {
    const { page, errors, close } = await sendPage({ faults: [fault] });
    await openStyle(page, Style);
    await page.fill('#slot', String(Slot));
    await finish(page, '#send', 'sends');
    const shown = await messages(page);
    const failure = await page.locator('#messages .error').allInnerTexts();
    assert.equal(failure.length, 1, shown);
    assert.ok(failure[0].startsWith(`${Keyboard}: `) && says.test(failure[0]), failure[0]);
    assert.ok(!shown.includes('sent to user rhythm'), shown);
    assert.equal(await page.evaluate(() => window.standIn.inSession()), false, 'the session was left open');
    assert.equal(await page.isEnabled('#send'), true);
    assert.deepEqual(errors.map(String), []);
    await close();
  });
}

// Runs the clock in small steps until the send's status matches pattern; its match.
async function runUntil(page, pattern) {
  const StepMs = 10;
  for (let ms = 0; ms < LongEnoughMs; ms += StepMs) {
    const match = (await page.locator('#send-status').innerText()).match(pattern);
    if (match) return match;
    await page.clock.runFor(StepMs);
  }
  assert.fail(`the send never showed ${pattern}`);
}

// Where Cancel comes, what the keyboard must hear last (the end of the upload, ESS then EBS; of
// the read-back, EBS, as the keyboard sends the set's ESS itself), and every end it heard.
const Cancels = [
  { what: 'the upload', status: /Sending: ([1-9]\d*) of (\d+) packets/, tail: [Act.Ess, Act.Ebs],
    ends: [Act.Ess, Act.Ebs], waiting: 'the answer to packet' },
  { what: 'the read-back', status: /Reading back: ([1-9]\d*) of (\d+) packets/, tail: [Act.Ebs],
    ends: [Act.Ess, Act.Ebs, Act.Hbr, Act.Ebs], waiting: 'packet \\d+ from the keyboard' },
];

for (const { what, status, tail, ends: expectedEnds, waiting } of Cancels) {
  test(`Cancel in the middle of ${what} ends the session on the keyboard`, async () => {
    const { page, errors, close } = await sendPage({ latencyMs: 2 });
    await openStyle(page, Style);
    await page.fill('#slot', String(Slot));
    const count = await page.evaluate(() => Number(document.body.dataset.sends ?? 0));
    await page.click('#send');
    const [, done, total] = await runUntil(page, status);
    assert.ok(Number(done) < Number(total), `${done} of ${total}`);
    assert.equal(await page.isEnabled('#cancel-send'), true);
    await page.click('#cancel-send');
    await page.clock.runFor(LongEnoughMs);
    await page.waitForFunction((before) => Number(document.body.dataset.sends ?? 0) > before, count);
    const heard = await heardActs(page);
    assert.deepEqual(heard.slice(-tail.length), tail);
    assert.deepEqual(heard.filter((act) => [Act.Ess, Act.Ebs, Act.Hbr].includes(act)), expectedEnds);
    assert.match(await messages(page), new RegExp(`${Keyboard}: Cancelled while the program waited for ${waiting}`));
    assert.ok(!(await messages(page)).includes('sent to user rhythm'));
    assert.equal(await page.evaluate(() => window.standIn.inSession()), false);
    assert.equal(await page.isEnabled('#cancel-send'), false);
    assert.deepEqual(errors.map(String), []);
    await close();
  });
}

const NoAccess = [
  { what: 'System Exclusive is not allowed', options: { sysex: false }, says: 'did not allow this page to send System Exclusive messages' },
  { what: 'the browser has no Web MIDI', options: { webMidi: false }, says: 'This browser has no Web MIDI' },
];

for (const { what, options, says } of NoAccess) {
  test(`when ${what}, Send and Find say so and nothing is sent`, async () => {
    const { page, errors, close } = await sendPage(options);
    await openStyle(page, Style);
    await page.fill('#slot', String(Slot));
    for (const [button, counter] of [['#send', 'sends'], ['#find-keyboard', 'finds']]) {
      await finish(page, button, counter);
      assert.ok((await messages(page)).includes(says), await messages(page));
    }
    assert.deepEqual(await heardActs(page), []);
    assert.equal(await page.isEnabled('#send'), true);
    assert.deepEqual(errors.map(String), []);
    await close();
  });
}

test('Find the keyboard: the core picks the pair, passing over the loop-back port, and names the model', async () => {
  const { page, errors, close } = await sendPage();
  await finish(page, '#find-keyboard', 'finds');
  assert.equal(await page.locator('#keyboard-port option:checked').innerText(), Keyboard);
  assert.equal(await page.locator('#keyboard-status').innerText(), `${Keyboard}: STAND-IN KBD, firmware 1.08`);
  assert.deepEqual(await heardActs(page), [Act.Ipr, Act.Ipr]);
  // An output with no input of its name cannot hear the keyboard: the core's rule says so.
  await page.selectOption('#keyboard-port', { label: 'Sound Module' });
  await finish(page, '#find-keyboard', 'finds');
  assert.ok((await messages(page)).includes('The MIDI output 1 (Sound Module) has no input of the same name'), await messages(page));
  assert.equal((await heardActs(page)).length, 2);
  assert.deepEqual(errors.map(String), []);
  await close();
});

test('the stand-in is no part of the site, and the service worker does not name it', () => {
  const standIn = basename(standInPath);
  assert.ok(!readdirSync(siteDir).includes(standIn), `${standIn} is in the site`);
  assert.ok(!readFileSync(join(siteDir, 'sw.js'), 'utf8').includes(standIn));
});
