// The keyboard at the end of a pair of Web MIDI ports: access with System Exclusive messages,
// asked for only when the user wants to talk to the keyboard, the pair the core's rule chooses,
// and a transfer of the core's (KeyboardSend, KeyboardQuestion) run on it. The page only carries
// bytes and the time: what is sent when, and how a session ends, is the core's.

// How often the timer lets the transfer see the time; answers are handed over as they come.
const TickMs = 5;

const NoWebMidi = 'This browser has no Web MIDI, so the page cannot talk to the keyboard: open the page in a '
  + 'browser that has Web MIDI, or download the AC7 file and send it with vorelin-cli send.';

// The browser's ports in its order, as the core takes them.
function described(ports) {
  return ports.map((port) => ({ name: port.name ?? '', id: port.id }));
}

export class Keyboard {
  constructor(core) {
    this.core = core;
    this.access = null;
    this.onchange = null; // called when ports come or go
  }

  // MIDI access with System Exclusive messages; throws an Error that says why there is none.
  async open() {
    if (this.access) return this.access;
    if (!navigator.requestMIDIAccess) throw new Error(NoWebMidi);
    try {
      this.access = await navigator.requestMIDIAccess({ sysex: true });
    } catch (error) {
      const why = [error.name, error.message].filter(Boolean).join(': ');
      throw new Error(`The browser did not allow this page to send System Exclusive messages to MIDI devices (${why}), `
        + 'and the keyboard takes rhythms only that way: allow MIDI device control for this page in the '
        + "browser's site settings, then try again.");
    }
    this.access.onstatechange = () => this.onchange?.();
    return this.access;
  }

  outputs() {
    return [...(this.access?.outputs.values() ?? [])];
  }

  inputs() {
    return [...(this.access?.inputs.values() ?? [])];
  }

  // The pair for given (an output's number in outputs(), or '' for the first keyboard):
  // { output, input, name } or { failure }.
  choose(given) {
    const outputs = this.outputs();
    const inputs = this.inputs();
    const choice = this.core.chooseKeyboardPorts(described(outputs), described(inputs), given);
    if (choice.failure) return { failure: choice.failure };
    const output = outputs[choice.output];
    return { output, input: inputs[choice.input], name: output.name, index: choice.output };
  }
}

// Runs transfer (started here) on the pair until it is done; progressed() after each step.
export class TransferRun {
  constructor(transfer, pair, progressed) {
    this.transfer = transfer;
    this.pair = pair;
    this.progressed = progressed;
    this.finished = false;
    this.ended = new Promise((resolve) => { this.resolve = resolve; });
    this.timer = null;
  }

  start() {
    this.pair.input.onmidimessage = (event) => this.step(() => this.transfer.deliver(event.data, performance.now()));
    this.timer = setInterval(() => this.step(() => this.transfer.tick(performance.now())), TickMs);
    this.step(() => this.transfer.start(performance.now()));
    return this.ended;
  }

  // The session ends on the keyboard as it must; the run goes on until it has.
  cancel() {
    this.step(() => this.transfer.cancel(performance.now()));
  }

  step(advance) {
    if (this.finished) return;
    advance();
    this.flush();
    this.progressed?.();
    if (this.transfer.done) this.finish();
  }

  flush() {
    for (const message of this.transfer.takeOutgoing()) {
      try {
        this.pair.output.send(message);
      } catch (error) {
        this.transfer.portFailed([error.name, error.message].filter(Boolean).join(': '));
        return;
      }
    }
  }

  finish() {
    this.finished = true;
    clearInterval(this.timer);
    this.pair.input.onmidimessage = null;
    this.resolve();
  }
}
