// The program sees the host's environment, as a native one does, instead of emscripten's own.
Module['preRun'] = [function () {
  Object.assign(ENV, process.env);
}];
