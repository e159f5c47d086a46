// Plays the core's schedule of a play command: to a Web MIDI output, each message sent a short
// while ahead with its timestamp, or through the built-in synthesizer, which plays the core's MIDI
// file of the same stream. Repeat is read after each pass; Stop silences at once.

// Web MIDI cannot take back a send once queued, so only this much is queued ahead of the clock.
export const LookAheadMs = 100;
const TickMs = 25;
// The last notes ring this long after a pass before they are turned off, as the window's play does.
export const ClosingPauseMs = 500;
const MidiChannels = 16;
const Controller = 0xb0;
const AllSoundOff = 120;
const ResetAllControllers = 121;
const AllNotesOff = 123;

// Every note off, on every channel: what ends a play on a MIDI output.
function resetMessages(controllers) {
  const messages = [];
  for (let channel = 0; channel < MidiChannels; ++channel)
    for (const controller of controllers) messages.push([Controller | channel, controller, 0]);
  return messages;
}

// One play to a Web MIDI output.
class MidiPlay {
  constructor(output, schedule, repeat, ended) {
    this.output = output;
    this.schedule = schedule;
    this.repeat = repeat;
    this.ended = ended;
    this.offsets = [];
    let offset = 0;
    for (const length of schedule.lengths) {
      this.offsets.push(offset);
      offset += length;
    }
    this.next = 0;
    this.passStart = performance.now();
    this.lastSent = this.passStart;
    this.timer = null;
    this.tick();
  }

  send(index, timestamp) {
    const start = this.offsets[index];
    const bytes = this.schedule.bytes.subarray(start, start + this.schedule.lengths[index]);
    this.output.send(Array.from(bytes), timestamp);
    this.lastSent = timestamp;
  }

  tick() {
    this.timer = null;
    const now = performance.now();
    const { timesMs } = this.schedule;
    while (this.next < timesMs.length && this.passStart + timesMs[this.next] <= now + LookAheadMs) {
      this.send(this.next, this.passStart + timesMs[this.next]);
      ++this.next;
    }
    if (this.next === timesMs.length) {
      const passEnd = this.passStart + this.schedule.passMs;
      if (this.repeat() && this.schedule.passMs > 0) {
        if (now + LookAheadMs >= passEnd) {
          this.passStart = passEnd;
          this.next = 0;
          this.tick();
          return;
        }
      } else if (now >= passEnd + ClosingPauseMs) {
        this.finish(passEnd + ClosingPauseMs, [AllNotesOff, AllSoundOff, ResetAllControllers]);
        return;
      }
    }
    this.timer = setTimeout(() => this.tick(), TickMs);
  }

  finish(timestamp, controllers) {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    for (const message of resetMessages(controllers)) this.output.send(message, timestamp);
    this.ended();
  }

  // The sends already queued go out; the notes off follow the last of them.
  stop() {
    if (typeof this.output.clear === 'function') this.output.clear();
    this.finish(Math.max(performance.now(), this.lastSent), [AllNotesOff, AllSoundOff]);
  }
}

// One play through the built-in synthesizer.
class SynthPlay {
  constructor(synth, schedule, repeat, ended, failed) {
    this.synth = synth;
    this.stopped = false;
    this.run(schedule, repeat).then(ended, failed);
  }

  async run(schedule, repeat) {
    do {
      await this.synth.playFile(schedule.midiFile);
    } while (!this.stopped && repeat() && schedule.passMs > 0);
    if (this.stopped) return;
    await new Promise((resolve) => setTimeout(resolve, ClosingPauseMs));
    if (!this.stopped) await this.synth.silence();
  }

  stop() {
    this.stopped = true;
    return this.synth.stop();
  }
}

export class Player {
  constructor(synth) {
    this.synth = synth;
    this.current = null;
  }

  get playing() {
    return this.current !== null;
  }

  // Plays the schedule on output (a MIDIOutput, or null for the synthesizer); a play already
  // running stops first. ended() follows the play's end, failed(error) a failure of the synthesizer.
  play(schedule, output, repeat, ended, failed) {
    this.stop();
    const done = () => {
      if (this.current === play) this.current = null;
      ended();
    };
    const play = output
      ? new MidiPlay(output, schedule, repeat, done)
      : new SynthPlay(this.synth, schedule, repeat, done, (error) => {
          if (this.current === play) this.current = null;
          failed(error);
        });
    this.current = play;
  }

  stop() {
    const play = this.current;
    this.current = null;
    if (play) play.stop();
  }
}
