// Linked into the programs built for node (cmake/platform.cmake): the process's
// own environment (TMPDIR, say) in place of the few variables emscripten makes up.
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  if (typeof ENV == 'object') Object.assign(ENV, process.env);  // linked only where the program reads it
});
