// The page's messages (#messages): what the core says, as warnings and errors in text.
const box = () => document.querySelector('#messages');

export function clearMessages() {
  box().replaceChildren();
}

export function say(kind, text) {
  const line = document.createElement('p');
  line.className = kind;
  line.textContent = text;
  box().append(line);
}

export function sayAll(kind, texts, prefix = '') {
  for (const text of texts) say(kind, prefix + text);
}
