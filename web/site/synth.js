// The built-in synthesizer: FluidSynth as WebAssembly (js-synthesizer) with the General MIDI sound
// font, loaded on first use, playing the core's MIDI file of a stream.

const LibraryScripts = ['libfluidsynth-2.4.6.js', 'js-synthesizer.min.js'];
const SoundFontUrl = 'TimGM6mb.sf2';
const FrameSize = 1024; // ~23 ms at 44.1 kHz: what a note may be late by
const MidiChannels = 16;

let library = null;
let soundFont = null;

function addScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`the synthesizer's ${src} could not be loaded`));
    document.head.append(script);
  });
}

// The synthesizer's library, once: the scripts in order, then its WebAssembly.
function loadLibrary() {
  if (!library) {
    library = (async () => {
      for (const src of LibraryScripts) await addScript(src);
      await globalThis.JSSynth.waitForReady();
      return globalThis.JSSynth;
    })();
    library.catch(() => { library = null; });
  }
  return library;
}

function loadSoundFont() {
  if (!soundFont) {
    soundFont = fetch(SoundFontUrl).then((response) => {
      if (!response.ok) throw new Error(`the sound font could not be loaded (${response.status})`);
      return response.arrayBuffer();
    });
    soundFont.catch(() => { soundFont = null; });
  }
  return soundFont;
}

// A synthesizer rendering into context, with the sound font loaded.
async function newSynth(context) {
  const [JSSynth, font] = await Promise.all([loadLibrary(), loadSoundFont()]);
  const synth = new JSSynth.Synthesizer();
  synth.init(context.sampleRate);
  await synth.loadSFont(font);
  const node = synth.createAudioNode(context, FrameSize);
  node.connect(context.destination);
  return { synth, node };
}

function silence(synth) {
  for (let channel = 0; channel < MidiChannels; ++channel) {
    synth.midiAllNotesOff(channel);
    synth.midiAllSoundsOff(channel);
  }
}

// The page's live synthesizer: one audio context for the page, made on the first play (a click).
export class SynthOutput {
  constructor() {
    this.ready = null;
  }

  start() {
    if (!this.ready) {
      this.context = new AudioContext();
      this.ready = newSynth(this.context);
      this.ready.catch(() => { this.ready = null; });
    }
    return this.ready;
  }

  // Plays one pass of the MIDI file; resolves when it has played or was stopped.
  async playFile(midiFile) {
    const { synth } = await this.start();
    await this.context.resume();
    await synth.resetPlayer();
    await synth.addSMFDataToPlayer(midiFile);
    await synth.playPlayer();
    await synth.waitForPlayerStopped();
  }

  async stop() {
    if (!this.ready) return;
    const { synth } = await this.ready;
    synth.stopPlayer();
    silence(synth);
  }

  async silence() {
    if (!this.ready) return;
    const { synth } = await this.ready;
    silence(synth);
  }
}

// Renders a MIDI file to sound without a device: seconds of stereo at rate.
export async function renderOffline(midiFile, seconds, rate = 44100) {
  const context = new OfflineAudioContext(2, Math.ceil(seconds * rate), rate);
  const { synth } = await newSynth(context);
  await synth.addSMFDataToPlayer(midiFile);
  await synth.playPlayer();
  return context.startRendering();
}
