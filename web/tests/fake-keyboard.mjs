// The keyboard for the send tests: the core tests' own stand-in, compiled to WebAssembly and put
// behind a fake navigator.requestMIDIAccess, so the page talks through its Web MIDI ports to the
// same keyboard the core's tests talk to; the stand-in keeps what it stores and every message it
// heard. Playwright's clock runs the waits of a session in milliseconds.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { cli, openPage, standInPath } from './harness.mjs';

export const Keyboard = 'USB Keyboard';
export const Slot = 300;
export const Act = { Ipr: 0x00, Hbr: 0x04, Hbs: 0x05, Sbs: 0x08, Ess: 0x0d, Ebs: 0x0e };
export const ActAt = 5; // F0 44 19 01 7F act
// Longer than any session here takes: the answer wait (4 s), both end pauses, a read-back.
export const LongEnoughMs = 20000;

// In the page, before its scripts: the stand-in behind three pairs of ports as Chromium lists them
// on Linux: ALSA's loop-back port, an output alone, and the keyboard. Each access has its own
// ports; one without System Exclusive refuses to send it, as Chromium's does. The stand-in's
// answers reach the page after latencyMs.
function fakeKeyboard({ name, sysex, webMidi, faults, latencyMs }) {
  window.sysexAsked = 0;
  if (!webMidi) {
    delete Navigator.prototype.requestMIDIAccess;
    return;
  }
  const ready = VorelinStandIn().then((module) => {
    const keyboard = new module.KeyboardStandIn();
    for (const fault of faults) keyboard.inject(...fault);
    window.standIn = keyboard;
    return keyboard;
  });
  const listening = new Set();
  const port = (id, portName, type, extra = {}) => ({ id, name: portName, manufacturer: 'tests', type, version: '1',
    state: 'connected', connection: 'open', open() { return Promise.resolve(this); }, close() { return Promise.resolve(this); }, ...extra });
  function access(keyboard, sysexEnabled) {
    const refuse = (data) => {
      if (data[0] === 0xf0 && !sysexEnabled) throw new DOMException('System exclusive message is not allowed', 'InvalidAccessError');
    };
    const keyboardIn = port('in-kbd', name, 'input', { onmidimessage: null });
    listening.add(keyboardIn);
    const outputs = [
      port('out-through', 'Midi Through Port-0', 'output', { send: refuse }),
      port('out-module', 'Sound Module', 'output', { send: refuse }),
      port('out-kbd', name, 'output', {
        send(data) {
          refuse(data);
          keyboard.hear(Uint8Array.from(data), performance.now());
          const answers = keyboard.takeAnswers();
          setTimeout(() => {
            for (const answer of answers)
              for (const input of listening) input.onmidimessage?.({ data: answer, timeStamp: performance.now() });
          }, latencyMs);
        },
      }),
    ];
    const inputs = [port('in-through', 'Midi Through Port-0', 'input'), keyboardIn];
    return { inputs: new Map(inputs.map((p) => [p.id, p])), outputs: new Map(outputs.map((p) => [p.id, p])),
      sysexEnabled, onstatechange: null };
  }
  Object.defineProperty(Navigator.prototype, 'requestMIDIAccess', {
    configurable: true,
    value: async (options) => {
      if (options?.sysex) {
        ++window.sysexAsked;
        if (!sysex) throw new DOMException('Permission denied.', 'NotAllowedError');
      }
      return access(await ready, Boolean(options?.sysex));
    },
  });
}

const standInSource = readFileSync(standInPath, 'utf8');

export function keyboardScript(options = {}) {
  const settings = { name: Keyboard, sysex: true, webMidi: true, faults: [], latencyMs: 1, ...options };
  return { content: `${standInSource}\n;(${fakeKeyboard})(${JSON.stringify(settings)});` };
}


export async function sendPage(site, options) {
  const opened = await openPage(site, { initScript: keyboardScript(options), clock: true });
  await opened.page.clock.pauseAt(1000);
  return opened;
}

// Clicks button and runs the clock until the page has finished with what it started.
export async function finish(page, button, counter, runMs = LongEnoughMs) {
  const count = await page.evaluate((name) => Number(document.body.dataset[name] ?? 0), counter);
  await page.click(button);
  await page.clock.runFor(runMs);
  await page.waitForFunction(([name, before]) => Number(document.body.dataset[name] ?? 0) > before, [counter, count]);
}

export async function heardActs(page) {
  return page.evaluate((at) => window.standIn ? window.standIn.heard().map((message) => message[at]) : [], ActAt);
}

export async function storedIn(page, slot) {
  return page.evaluate((n) => {
    const bytes = window.standIn.slot(n);
    return bytes ? Array.from(bytes) : null;
  }, slot);
}

// What vorelin-cli says when it refuses to send file to slot, without the program's name.
export function cliRefusal(slot, file) {
  const { status, err } = cli(['send', '--slot', String(slot), file]);
  assert.equal(status, 1, `vorelin-cli send --slot ${slot} did not refuse`);
  return err.trim().split('\n').at(-1).replace(/^vorelin-cli send: /, '').replace(file, basename(file));
}

