// The page: reads the chosen style, CKF or AC7 file, asks the core, and shows what the core left.
// It decides nothing itself; every text in the lists, the grid and the messages is the core's, and
// so is which of the three a file is and what may be done with it.
import { loadCore } from './core.js';
import { clearMessages, say, sayAll } from './messages.js';
import { Player } from './player.js';
import { SendPanel } from './sending.js';
import { SynthOutput } from './synth.js';

const SynthValue = 'synth';
const WholePart = -1;

const $ = (selector) => document.querySelector(selector);
const state = {
  core: null,
  session: null,
  styleOpen: false, // a file has been opened, of whichever kind
  selection: null, // { kind: 'channel' } | { kind: 'ckf', j, p } | { kind: 'ac7', e }
  downloadUrl: null,
  midi: null,
  sending: null, // the send section
};
const player = new Player(new SynthOutput());

// ---- lists ----

function fillList(list, lines, selected, choose, activate) {
  list.replaceChildren(
    ...lines.map((text, index) => {
      const item = document.createElement('li');
      item.textContent = text;
      item.setAttribute('role', 'option');
      item.tabIndex = 0;
      item.setAttribute('aria-selected', String(index === selected));
      item.addEventListener('click', () => choose(index));
      item.addEventListener('dblclick', () => activate?.(index));
      item.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') activate ? activate(index) : choose(index);
        if (event.key === ' ') { event.preventDefault(); choose(index); }
      });
      return item;
    }),
  );
}

function showLists() {
  const views = state.session.views();
  document.body.dataset.kind = views.kind;
  // The section and channel lists are a style's; the conversions the core offers for the file.
  const style = views.kind === 'style' || views.kind === '';
  $('#sections').closest('.panel').hidden = !style;
  $('#channels').closest('.panel').hidden = !style;
  $('#convert-ckf').disabled = views.kind !== '' && !views.convertsToCkf;
  $('#convert-ac7-12').disabled = views.kind !== '' && !views.convertsToAc7;
  $('#convert-ac7-6').disabled = $('#convert-ac7-12').disabled;
  fillList($('#sections'), views.sections, views.sectionIndex, chooseSection);
  fillList($('#channels'), views.channels, views.channelIndex, chooseChannel, (line) => {
    chooseChannel(line);
    play();
  });
  $('#pitch-classes').textContent = views.channelIndex >= 0 ? views.playLog.join('  ') : '';
}

function chooseSection(line) {
  state.session.selectSection(line);
  if (state.selection?.kind === 'channel') state.selection = null;
  showLists();
  focusItem('#sections', line);
}

function chooseChannel(line) {
  state.session.selectChannel(line);
  state.selection = { kind: 'channel' };
  showLists();
  showSelection();
  focusItem('#channels', line);
}

function focusItem(list, index) {
  $(list).children[index]?.focus();
}

// ---- the CKF grid and the AC7 elements ----

function showGrid() {
  const table = $('#ckf-grid');
  const views = state.session.views();
  if (!views.hasCkf) {
    table.replaceChildren();
    return;
  }
  const rows = state.session.grid();
  table.replaceChildren(
    ...rows.map((cells, row) => {
      const tr = document.createElement('tr');
      cells.forEach((cell, column) => {
        const td = document.createElement(row === 0 || column === 0 ? 'th' : 'td');
        td.textContent = cell.text;
        if (cell.source) td.title = `from ${cell.source}`;
        if (column > 0) {
          const j = column - 1;
          const p = row === 0 ? WholePart : row - 1;
          td.addEventListener('click', () => chooseCkf(j, p, td, cell.source));
          td.addEventListener('dblclick', () => { chooseCkf(j, p, td, cell.source); play(); });
        }
        tr.append(td);
      });
      return tr;
    }),
  );
}

function chooseCkf(j, p, cell, source) {
  state.selection = { kind: 'ckf', j, p };
  for (const chosen of $('#ckf-grid').querySelectorAll('.chosen')) chosen.classList.remove('chosen');
  cell.classList.add('chosen');
  const fromStyle = state.session.views().kind === 'style';
  $('#cell-source').textContent = p === WholePart || !fromStyle ? '' : source ? `From ${source}` : 'No style part';
  showSelection();
}

function showElements(lines) {
  fillList($('#ac7-elements'), lines, -1, chooseElement, (e) => { chooseElement(e); play(); });
}

function chooseElement(e) {
  state.selection = { kind: 'ac7', e };
  for (const [index, item] of [...$('#ac7-elements').children].entries())
    item.setAttribute('aria-selected', String(index === e));
  showSelection();
}

function showSelection() {
  const schedule = scheduleOf(state.selection);
  $('#now-playing').textContent = schedule ? schedule.title || schedule.error : '';
}

// ---- opening a file ----

// Each open that has finished counts in the body's data-opens, refused ones included.
async function openFile(file) {
  try {
    await readAndOpen(file);
  } finally {
    document.body.dataset.opens = String(Number(document.body.dataset.opens ?? 0) + 1);
  }
}

async function readAndOpen(file) {
  clearMessages();
  player.stop();
  if (!state.core) {
    say('error', 'The program has not started yet; try again in a moment.');
    return;
  }
  const limit = state.core.maxStyleFileBytes();
  if (file.size > limit) {
    say('error', `${file.name} is larger than a style can be (${file.size} bytes; at most ${limit}): it was not read.`);
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    say('error', `${file.name} could not be read: ${error.message}`);
    return;
  }
  const result = state.session.open(file.name, bytes);
  sayAll('info', result.messages ?? []);
  sayAll('warning', result.warnings ?? [], 'Warning: ');
  if (result.error) say('error', `${file.name}: ${result.error}`);
  sayAll('error', result.problems ?? [], 'Problem: ');
  state.styleOpen = true;
  state.selection = null;
  $('#style-name').textContent = file.name;
  clearDownload();
  showElements(result.elements ?? []);
  $('#cell-source').textContent = '';
  showLists();
  showGrid();
  showSelection();
}

// ---- converting ----

function clearDownload() {
  const link = $('#download');
  if (state.downloadUrl) URL.revokeObjectURL(state.downloadUrl);
  state.downloadUrl = null;
  link.removeAttribute('href');
  link.removeAttribute('download');
  link.hidden = true;
}

function offerDownload(bytes, name) {
  const link = $('#download');
  state.downloadUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.href = state.downloadUrl;
  link.download = name;
  link.textContent = `Download ${name} (${bytes.length} bytes)`;
  link.hidden = false;
}

function convert(run) {
  clearMessages();
  clearDownload();
  if (!state.styleOpen) {
    say('error', 'Open a style, a CKF or an AC7 file first.');
    return;
  }
  const result = run();
  // The outcome first, then what led to it: a long list of warnings must not hide it.
  if (result.error) {
    say('error', result.error);
    sayAll('error', result.problems ?? [], 'Problem: ');
  } else {
    offerDownload(result.bytes, result.fileName);
    say('info', `${result.fileName}: ${result.bytes.length} bytes, ready to download.`);
  }
  sayAll('info', result.messages ?? []);
  sayAll('warning', result.warnings ?? [], 'Warning: ');
  return result;
}

function convertCkf() {
  convert(() => state.session.convertCkf());
  showGrid();
  showElements([]);
}

function convertAc7(elements) {
  const result = convert(() => state.session.convertAc7(elements));
  showElements(result?.elements ?? []);
  if (state.selection?.kind === 'ac7') state.selection = null;
}

// ---- playing ----

function scheduleOf(selection) {
  if (!selection || !state.session) return null;
  switch (selection.kind) {
    case 'channel': return state.session.styleChannel();
    case 'ckf': return state.session.ckfPart(selection.j, selection.p);
    case 'ac7': return state.session.ac7Element(selection.e, Number($('#ac7-part').value));
    default: return null;
  }
}

function chosenOutput() {
  const value = $('#midi-output').value;
  if (value === SynthValue || !state.midi) return null;
  return state.midi.outputs.get(value) ?? null;
}

function play() {
  clearMessages();
  if (state.sending?.busy) {
    say('error', 'The keyboard is busy with a transfer: wait until it has ended, or cancel it.');
    return;
  }
  if (!state.selection) {
    say('error', state.styleOpen ? 'Choose a channel, a CKF part or section, or an AC7 element to hear.' : 'Open a style, a CKF or an AC7 file first.');
    return;
  }
  const schedule = scheduleOf(state.selection);
  if (schedule.error) {
    say('error', schedule.error);
    return;
  }
  const output = chosenOutput();
  if ($('#midi-output').value !== SynthValue && !output) {
    say('error', 'The chosen MIDI output is gone; choose another.');
    return;
  }
  $('#now-playing').textContent = `Playing ${schedule.title}`;
  player.play(
    schedule,
    output,
    () => $('#repeat').checked,
    () => { $('#now-playing').textContent = `Played ${schedule.title}`; },
    (error) => say('error', `The built-in synthesizer failed: ${error.message ?? error}`),
  );
}

function stop() {
  $('#repeat').checked = false;
  player.stop();
}

// ---- MIDI outputs ----

function listOutputs() {
  const select = $('#midi-output');
  const chosen = select.value;
  const options = [new Option('Built-in synthesizer', SynthValue)];
  for (const output of state.midi?.outputs.values() ?? []) options.push(new Option(output.name, output.id));
  select.replaceChildren(...options);
  if ([...select.options].some((option) => option.value === chosen)) select.value = chosen;
}

async function findOutputs() {
  const status = $('#midi-status');
  if (!navigator.requestMIDIAccess) {
    status.textContent = 'This browser has no Web MIDI: the built-in synthesizer plays.';
    return;
  }
  try {
    state.midi = await navigator.requestMIDIAccess({ sysex: false });
    state.midi.onstatechange = listOutputs;
    listOutputs();
    status.textContent = state.midi.outputs.size ? '' : 'No MIDI output is connected: the built-in synthesizer plays.';
  } catch (error) {
    status.textContent = `No MIDI outputs (${error.message || error.name}): the built-in synthesizer plays.`;
  }
}

// ---- start ----

function wire() {
  $('#style-file').addEventListener('change', (event) => {
    const [file] = event.target.files;
    if (file) openFile(file);
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    const [file] = event.dataTransfer.files;
    if (file) openFile(file);
  });
  $('#convert-ckf').addEventListener('click', convertCkf);
  $('#convert-ac7-12').addEventListener('click', () => convertAc7(12));
  $('#convert-ac7-6').addEventListener('click', () => convertAc7(6));
  $('#play').addEventListener('click', play);
  $('#stop').addEventListener('click', stop);
  $('#ac7-part').addEventListener('change', showSelection);
}

async function start() {
  wire();
  window.addEventListener('error', (event) => say('error', `Something went wrong: ${event.message}`));
  window.addEventListener('unhandledrejection', (event) => say('error', `Something went wrong: ${event.reason?.message ?? event.reason}`));
  findOutputs();
  try {
    state.core = await loadCore();
    state.session = new state.core.Session();
    state.sending = new SendPanel(state.core, state.session, () => player.stop());
    document.body.dataset.ready = 'true';
  } catch (error) {
    say('error', `The program could not start: ${error.message ?? error}`);
    return;
  }
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((error) => {
      $('#midi-status').append(` (Offline use is not available: ${error.message})`);
    });
  }
}

start();
