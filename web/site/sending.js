// The "Send to keyboard" section: the keyboard's ports, the user rhythm, the read-back, Send,
// Find the keyboard and Cancel, the progress, and the outcome in #messages. Every refusal and
// every outcome is the core's text.
import { Keyboard, TransferRun } from './keyboard.js';
import { clearMessages, say, sayAll } from './messages.js';

const $ = (selector) => document.querySelector(selector);

// Each find and each send that has finished counts in the body's data-finds and data-sends,
// refused ones included.
async function counted(name, run) {
  try {
    await run();
  } finally {
    document.body.dataset[name] = String(Number(document.body.dataset[name] ?? 0) + 1);
  }
}

export class SendPanel {
  // stopPlaying() ends a play before the keyboard is talked to.
  constructor(core, session, stopPlaying) {
    this.core = core;
    this.session = session;
    this.stopPlaying = stopPlaying;
    this.keyboard = new Keyboard(core);
    this.listed = false;
    this.transfer = null; // the TransferRun under way, a send or a question
    const slot = $('#slot');
    slot.min = String(core.firstUserRhythm);
    slot.max = String(core.lastUserRhythm);
    slot.value = String(core.firstUserRhythm);
    $('#find-keyboard').addEventListener('click', () => counted('finds', () => this.find()));
    $('#send').addEventListener('click', () => counted('sends', () => this.send()));
    $('#cancel-send').addEventListener('click', () => this.transfer?.cancel());
    // Leaving while a session is open would leave the keyboard waiting in it.
    window.addEventListener('beforeunload', (event) => {
      if (this.busy) event.preventDefault();
    });
  }

  get busy() {
    return this.transfer !== null;
  }

  showBusy() {
    $('#send').disabled = this.busy;
    $('#find-keyboard').disabled = this.busy;
    $('#keyboard-port').disabled = this.busy;
    $('#cancel-send').disabled = !this.busy;
  }

  // The outputs, the one chosen before kept, else the core's first keyboard.
  list() {
    const select = $('#keyboard-port');
    const chosen = select.selectedOptions[0]?.dataset.id;
    const outputs = this.keyboard.outputs();
    select.replaceChildren(...outputs.map((output, index) => {
      const option = new Option(output.name, String(index));
      option.dataset.id = output.id;
      return option;
    }));
    const kept = outputs.findIndex((output) => output.id === chosen);
    const first = this.keyboard.choose('');
    if (kept >= 0) select.value = String(kept);
    else if (!first.failure) select.value = String(first.index);
    $('#keyboard-status').textContent = outputs.length === 0 ? 'No MIDI output is connected.' : first.failure ?? '';
  }

  // MIDI access with System Exclusive messages and the keyboards listed; false after saying why not.
  async open() {
    try {
      await this.keyboard.open();
    } catch (error) {
      say('error', error.message);
      return false;
    }
    if (!this.listed) {
      this.listed = true;
      this.keyboard.onchange = () => { if (!this.busy) this.list(); };
      this.list();
    }
    return true;
  }

  // The pair chosen in the list, by the core's rule; null after saying why there is none.
  chosen() {
    const pair = this.keyboard.choose($('#keyboard-port').value);
    if (pair.failure) {
      say('error', pair.failure);
      return null;
    }
    return pair;
  }

  // Runs transfer on pair to its end, then frees it; resolves to what it says of itself.
  async run(transfer, pair, progressed) {
    this.stopPlaying();
    this.transfer = new TransferRun(transfer, pair, progressed);
    this.showBusy();
    try {
      await this.transfer.start();
      return { ok: transfer.result === 'succeeded', outcome: transfer.outcome(pair.name) };
    } finally {
      transfer.delete();
      this.transfer = null;
      this.showBusy();
      this.list(); // ports that came or went meanwhile
    }
  }

  async find() {
    clearMessages();
    if (this.busy || !await this.open() || this.busy) return;
    const pair = this.chosen();
    if (!pair) return;
    $('#keyboard-status').textContent = `Asking ${pair.name} which keyboard it is…`;
    const { ok, outcome } = await this.run(new this.core.KeyboardQuestion(), pair);
    $('#keyboard-status').textContent = ok ? outcome : '';
    say(ok ? 'info' : 'error', outcome);
  }

  async send() {
    clearMessages();
    if (this.busy) return;
    $('#send-progress').value = 0;
    $('#send-status').textContent = '';
    // Everything the core refuses is refused before the browser is even asked for the ports.
    const prepared = this.session.prepareSend($('#slot').value.trim());
    try {
      if (prepared.error) {
        say('error', prepared.error);
        return;
      }
      if (!await this.open() || this.busy) return;
      const pair = this.chosen();
      if (!pair) return;
      const send = new this.core.KeyboardSend(prepared, $('#verify').checked);
      const { ok, outcome } = await this.run(send, pair, () => showProgress(send));
      $('#send-status').textContent = ok ? 'Sent.' : 'Not sent.';
      say(ok ? 'info' : 'error', outcome);
    } finally {
      // After the outcome: a long list of the conversion's warnings must not hide it.
      sayAll('warning', prepared.warnings ?? [], 'Warning: ');
    }
  }
}

function showProgress(send) {
  const { step, done, total } = send.progress();
  const bar = $('#send-progress');
  bar.max = Math.max(total, 1);
  bar.value = done;
  const doing = step === 'verifying' ? 'Reading back' : 'Sending';
  $('#send-status').textContent = `${doing}: ${done} of ${total} packets`;
}
