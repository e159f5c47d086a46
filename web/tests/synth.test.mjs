// The built-in synthesizer renders a style channel to sound, not silence, without any audio
// device (OfflineAudioContext); what it plays is the CLI's MIDI file of the same channel.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { after, before, test } from 'node:test';
import { cli, openPage, realStyles, startBrowser, tempDir } from './harness.mjs';

const Style = realStyles().find((path) => basename(path) === '8Beat.T160.sty') ?? realStyles()[0];
const Section = 4;
const Channel = 9; // the drums of Main B
const Seconds = 4;
const QuietRms = 1e-3;

let site;
let temp;
before(async () => {
  site = await startBrowser();
  temp = tempDir('vorelin-web-synth-');
});
after(async () => {
  await site?.close();
  temp?.remove();
});

test('the built-in synthesizer renders a style channel offline, and plays the CLI\'s MIDI file', async () => {
  const midi = join(temp.dir, 'channel.mid');
  assert.equal(cli(['render', '--channel', String(Section), String(Channel), '-o', midi, Style]).status, 0);
  const { page, errors, close } = await openPage(site);
  const result = await page.evaluate(async ({ bytes, name, section, channel, seconds }) => {
    const { loadCore } = await import('./core.js');
    const { renderOffline } = await import('./synth.js');
    const session = new (await loadCore()).Session();
    session.open(name, new Uint8Array(bytes));
    session.selectSection(section - 1);
    session.selectChannel(channel);
    const schedule = session.styleChannel();
    const started = performance.now();
    const buffer = await renderOffline(schedule.midiFile, seconds);
    let sum = 0;
    let frames = 0;
    for (let c = 0; c < buffer.numberOfChannels; ++c) {
      for (const sample of buffer.getChannelData(c)) sum += sample * sample;
      frames += buffer.length;
    }
    return { midiFile: Array.from(schedule.midiFile), rms: Math.sqrt(sum / frames), ms: performance.now() - started };
  }, { bytes: Array.from(readFileSync(Style)), name: basename(Style), section: Section, channel: Channel, seconds: Seconds });
  assert.ok(Buffer.from(result.midiFile).equals(readFileSync(midi)), 'the page\'s MIDI file differs from the CLI\'s');
  assert.ok(result.rms > QuietRms, `silence: RMS ${result.rms}`);
  assert.deepEqual(errors.map(String), []);
  await close();
  console.log(`rendered ${Seconds} s in ${result.ms.toFixed(0)} ms (sound font included), RMS ${result.rms.toFixed(4)}`);
});
