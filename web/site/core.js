// The core as WebAssembly: one instance for the page, started once.
import VorelinCore from './vorelin-core.js';

let started = null;

// The core's module: its Session class and the style size limit.
export function loadCore() {
  if (!started) started = VorelinCore();
  return started;
}
